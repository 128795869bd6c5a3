// MP3 (and MP2/MP1 elementary streams): skips ID3v2, takes the frame count
// from a Xing/Info or VBRI header, else estimates from the bit rate.
#include <algorithm>
#include <cstring>

#include "../ByteReader.h"
#include "../Rates.h"
#include "Formats.h"
#include "Id3.h"
#include "../Tags.h"
#include "MpegAudio.h"

namespace qrn {

namespace {

// How far into the audio data the first frame may start (after junk).
constexpr size_t kMaxLeadingJunk = 64 * 1024;
// Most bytes of an ID3v2 tag read for its text frames.
constexpr size_t kMaxId3v2Read = 256 * 1024;
// Window read at the first frame when ID3v2 pushes it past the head window.
constexpr size_t kFrameWindow = 64 * 1024;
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

}  // namespace

bool parseMp3(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& head = src.head();
  uint64_t start = 0;
  // Several ID3v2 tags may follow each other.
  for (uint64_t tag; start < head.size() && (tag = id3v2TagSize(head.data() + start, head.size() - start)) != 0;)
    start += tag;
  bool hadId3 = start > 0;
  if (start >= src.size()) return false;
  if (hadId3) {
    // The first tag's frames, within a fixed cap whatever size it claims.
    std::vector<uint8_t> tag = src.read(0, static_cast<size_t>(std::min<uint64_t>(start, kMaxId3v2Read)));
    readId3v2(tag.data(), tag.size(), info);
  }

  std::vector<uint8_t> window;
  const uint8_t* data;
  size_t size;
  if (start + kFrameWindow <= head.size() || head.size() == src.size()) {
    data = head.data() + std::min<uint64_t>(start, head.size());
    size = head.size() - std::min<uint64_t>(start, head.size());
  } else {
    window = src.read(start, kFrameWindow);
    data = window.data();
    size = window.size();
  }
  MpegAudioHeader h;
  size_t limit = std::min(size, kMaxLeadingJunk);
  size_t at = findMpegAudioFrame(data, limit, 0, h);
  if (at >= limit) return false;
  // Without ID3v2 the file must start with audio, or it is more likely another
  // format we do not know.
  if (!hadId3 && at != 0) return false;
  // A file cut inside its first frame still counts when it starts with it.
  if (h.frameSize > size - at) info.truncated = true;

  uint64_t audioStart = start + at;
  uint64_t audioEnd = src.size();
  if (src.size() - audioStart >= kId3v1Size) {
    auto tail = src.read(src.size() - kId3v1Size, kId3v1Size);
    if (tail.size() == kId3v1Size && isId3v1(tail.data())) {
      audioEnd -= kId3v1Size;
      for (const auto& [key, value] : readId3v1(tail.data())) addTag(info, key, value);
    }
  }
  uint64_t audioBytes = audioEnd - audioStart;

  info.container = h.layer == 3 ? "MP3" : "MPEG Audio";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = mpegAudioCodecName(h.layer);
  s.sampleRate = h.sampleRate;
  s.channels = h.channels;
  VbrInfo vbr;
  if (readVbrHeader(data + at, size - at, h, vbr)) {
    s.duration = double(vbr.frames) * h.samplesPerFrame / h.sampleRate;
    uint64_t bytes = vbr.bytes ? vbr.bytes : audioBytes;
    s.bitRate = bitRateOf(bytes, s.duration);
  } else {
    s.bitRate = h.bitRate;
    if (h.bitRate) s.duration = double(audioBytes) * 8 / h.bitRate;
  }
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
