// MP3 (and MP2/MP1 elementary streams): the tags around the frames (ID3v2
// and APEv2 before, APEv2 and ID3v1 after), the frame count of a Xing/Info
// or VBRI header, else the length measured from the frames themselves. Of
// a file no parser knows, the search of last resort: frames after junk.
#include <cstring>
#include <string>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../Formats.h"
#include "../codec/MpegAudioHeader.h"
#include "ElementaryAudio.h"

namespace qrn {

namespace {

// Bytes of the first frame read for a VBR header: the side information, the
// Xing/Info or VBRI fields, with room to spare.
constexpr size_t kVbrHeaderRead = 256;
// Offset of the VBRI header from the frame start.
constexpr size_t kVbriOffset = 4 + 32;
constexpr uint32_t kXingFramesFlag = 1;
constexpr uint32_t kXingBytesFlag = 2;

struct VbrInfo {
  uint32_t frames = 0;
  uint32_t bytes = 0;
};

bool readVbrHeader(const uint8_t* frame, size_t avail, const MpegAudioHeader& h, VbrInfo& out) {
  size_t xing = mpegAudioXingOffset(h);
  if (h.layer == 3 && avail >= xing + 16 &&
      (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0)) {
    ByteReader r(frame + xing + 4, avail - xing - 4);
    uint32_t flags = r.be32();
    if (flags & kXingFramesFlag) out.frames = r.be32();
    if (flags & kXingBytesFlag) out.bytes = r.be32();
    return out.frames != 0;
  }
  if (avail >= kVbriOffset + 18 && std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0) {
    ByteReader r(frame + kVbriOffset + 10, avail - kVbriOffset - 10);
    out.bytes = r.be32();
    out.frames = r.be32();
    return out.frames != 0;
  }
  return false;
}

const FrameFormat kFormat{readMpegAudioFrame, kMpegAudioHeaderBytes};

// The stream whose first frame findElementaryAudio found.
bool describeMp3(MediaSource& src, ElementaryAudio& a, MediaInfo& info) {
  std::vector<uint8_t> frame = src.read(a.start, kVbrHeaderRead);
  MpegAudioHeader h;
  if (frame.size() < kMpegAudioHeaderBytes || !decodeMpegAudioHeader(ByteReader::loadBe32(frame.data()), h))
    return false;
  VbrInfo vbr;
  if (!readVbrHeader(frame.data(), frame.size(), h, vbr)) {
    describeElementaryAudio(src, kFormat, h.layer == 3 ? "MP3" : "MPEG Audio", a, info);
    return true;
  }
  readElementaryTags(src, a, info);
  info.container = h.layer == 3 ? "MP3" : "MPEG Audio";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = mpegAudioCodecName(h.layer);
  s.sampleRate = h.sampleRate;
  s.channels = h.channels;
  s.duration = double(vbr.frames) * h.samplesPerFrame / h.sampleRate;
  s.bitRate = bitRateOf(vbr.bytes ? vbr.bytes : a.end - a.start, s.duration);
  // The file ends inside its first frame.
  if (h.frameSize > src.size() - a.start) info.truncated = true;
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace

bool parseMp3(MediaSource& src, MediaInfo& info) {
  ElementaryAudio a;
  return findElementaryAudio(src, kFormat, a, kMaxMp3LeadingJunk) && describeMp3(src, a, info);
}

bool parseMp3AfterJunk(MediaSource& src, MediaInfo& info) {
  ElementaryAudio a;
  if (findElementaryAudio(src, kFormat, a, kMaxMp3LeadingJunk, JunkSearch::Always)) return describeMp3(src, a, info);
  if (a.searchBoundReached)
    noteLeftOut(info, "bytes after the first " + std::to_string(kMaxMp3LeadingJunk / 1024) +
                          " KiB, searched for MPEG audio frames");
  return false;
}

}  // namespace qrn
