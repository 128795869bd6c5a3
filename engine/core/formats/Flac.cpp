// FLAC: STREAMINFO for the audio fields and duration, Vorbis comments as tags.
#include <cstring>

#include "../Rates.h"
#include "Formats.h"
#include "Id3.h"
#include "VorbisComment.h"

namespace qrn {

namespace {

constexpr uint8_t kBlockStreamInfo = 0;
constexpr uint8_t kBlockVorbisComment = 4;
constexpr uint8_t kLastBlockFlag = 0x80;
constexpr size_t kStreamInfoSize = 34;

}  // namespace

bool parseFlac(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || (std::memcmp(probe.data(), "fLaC", 4) != 0 && std::memcmp(probe.data(), "ID3", 3) != 0))
    return false;
  const auto& head = src.head();
  uint64_t start = id3v2TagSize(head.data(), head.size());
  if (start > head.size() || head.size() - start < 4 || std::memcmp(head.data() + start, "fLaC", 4) != 0)
    return false;
  ByteReader r(head.data() + start + 4, head.size() - start - 4);
  info.container = "FLAC";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "FLAC";
  uint64_t totalSamples = 0;
  bool last = false;
  while (!last && r.has(4)) {
    uint8_t type = r.u8();
    last = type & kLastBlockFlag;
    uint32_t length = r.be24();
    ByteReader block = r.sub(length);
    if (r.failed()) info.truncated = true;
    switch (type & ~kLastBlockFlag) {
      case kBlockStreamInfo: {
        if (!block.has(kStreamInfoSize)) break;
        block.skip(10);  // block and frame size limits
        uint64_t bits = block.be64();
        s.sampleRate = static_cast<uint32_t>(bits >> 44);
        s.channels = static_cast<uint32_t>((bits >> 41) & 7) + 1;
        s.bitDepth = static_cast<uint32_t>((bits >> 36) & 31) + 1;
        totalSamples = bits & 0xFFFFFFFFFull;
        break;
      }
      case kBlockVorbisComment:
        readVorbisComments(block, info);
        break;
      default:
        break;
    }
  }
  if (s.sampleRate == 0) info.truncated = true;
  if (s.sampleRate && totalSamples) {
    s.duration = double(totalSamples) / s.sampleRate;
    info.duration = s.duration;
    uint64_t audioStart = start + 4 + r.pos();
    if (audioStart < src.size()) s.bitRate = bitRateOf(src.size() - audioStart, s.duration);
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
