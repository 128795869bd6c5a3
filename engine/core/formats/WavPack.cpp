// WavPack: the first block header (and its metadata sub-blocks) gives the
// audio fields. With kWavPackMetaSeek the tail window is read too, for APEv2
// and ID3v1 tags and, for a file of unknown length, the last block.
#include <cstring>
#include <iterator>

#include "../ByteReader.h"
#include "Ape.h"
#include "Formats.h"
#include "Id3.h"
#include "../Tags.h"

namespace qrn {

namespace {

constexpr size_t kBlockHeaderSize = 32;
// ckSize counts the bytes after its own field; WavPack blocks stay far below
// this (one second of 8-channel 32-bit audio).
constexpr uint32_t kMaxBlockSize = 16 * 1024 * 1024;
constexpr uint16_t kMinVersion = 0x402;
constexpr uint16_t kMaxVersion = 0x410;
constexpr uint32_t kUnknownSamples = 0xFFFFFFFF;

constexpr uint32_t kBytesStoredMask = 3;
constexpr uint32_t kMonoFlag = 4;
constexpr uint32_t kHybridFlag = 8;
constexpr uint32_t kFloatFlag = 0x80;
constexpr uint32_t kShiftLsb = 13;
constexpr uint32_t kShiftMask = 0x1F;
constexpr uint32_t kRateLsb = 23;
constexpr uint32_t kRateMask = 0xF;
constexpr uint32_t kDsdFlag = 0x80000000;
constexpr uint32_t kSampleRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                       32000, 44100, 48000, 64000, 88200, 96000, 192000};

// Metadata sub-block ids (low 6 bits, with the optional-data bit 0x20).
constexpr uint8_t kIdMask = 0x3F;
constexpr uint8_t kIdOddSize = 0x40;
constexpr uint8_t kIdLarge = 0x80;
constexpr uint8_t kIdChannelInfo = 0x0D;
constexpr uint8_t kIdSampleRate = 0x27;

struct BlockHeader {
  uint32_t blockSize = 0;     // ckSize + 8: the whole block
  uint16_t version = 0;
  uint64_t totalSamples = 0;
  bool totalKnown = false;
  uint64_t blockIndex = 0;
  uint32_t blockSamples = 0;
  uint32_t flags = 0;
};

bool readBlockHeader(const uint8_t* p, size_t avail, BlockHeader& h) {
  if (avail < kBlockHeaderSize || std::memcmp(p, "wvpk", 4) != 0) return false;
  ByteReader r(p + 4, kBlockHeaderSize - 4);
  uint32_t ckSize = r.le32();
  h.version = r.le16();
  uint8_t indexHigh = r.u8();
  uint8_t totalHigh = r.u8();
  uint32_t total = r.le32();
  h.blockIndex = uint64_t(indexHigh) << 32 | r.le32();
  h.blockSamples = r.le32();
  h.flags = r.le32();
  if (ckSize < kBlockHeaderSize - 8 || ckSize > kMaxBlockSize) return false;
  if (h.version < kMinVersion || h.version > kMaxVersion) return false;
  h.blockSize = ckSize + 8;
  h.totalKnown = total != kUnknownSamples;
  // The high byte extends the count to 40 bits.
  if (h.totalKnown) h.totalSamples = (uint64_t(totalHigh) << 32) + total;
  return true;
}

// Channel count and custom sample rate from the first block's sub-blocks.
void readSubBlocks(ByteReader r, uint32_t& channels, uint32_t& sampleRate) {
  while (r.has(2)) {
    uint8_t id = r.u8();
    uint32_t words = r.u8();
    if (id & kIdLarge) words |= r.le16() << 8;
    uint32_t bytes = words * 2;
    ByteReader body = r.sub(bytes);
    if (r.failed()) return;
    uint32_t length = (id & kIdOddSize) && bytes ? bytes - 1 : bytes;
    switch (id & kIdMask) {
      case kIdChannelInfo:
        if (length >= 1) channels = body.u8();
        break;
      case kIdSampleRate:
        if (length >= 3) sampleRate = body.le24() | (length >= 4 ? uint32_t(body.data()[3]) << 24 : 0);
        break;
      default:
        break;
    }
  }
}

// The end of the last complete block in the window, as a sample count.
bool lastBlockEnd(const std::vector<uint8_t>& tail, size_t end, uint64_t& samples) {
  for (size_t pos = end >= kBlockHeaderSize ? end - kBlockHeaderSize + 1 : 0; pos-- > 0;) {
    BlockHeader h;
    if (tail[pos] != 'w' || !readBlockHeader(tail.data() + pos, end - pos, h)) continue;
    if (h.blockSamples == 0) continue;
    samples = h.blockIndex + h.blockSamples;
    return true;
  }
  return false;
}

}  // namespace

bool parseWavPack(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || std::memcmp(probe.data(), "wvpk", 4) != 0) return false;
  const auto& head = src.head();
  BlockHeader first;
  if (!readBlockHeader(head.data(), head.size(), first)) return false;
  info.container = "WavPack";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = (first.flags & kHybridFlag) ? "WavPack hybrid" : "WavPack";
  uint32_t rateIndex = first.flags >> kRateLsb & kRateMask;
  if (rateIndex < std::size(kSampleRates)) s.sampleRate = kSampleRates[rateIndex];
  uint32_t channels = (first.flags & kMonoFlag) ? 1 : 2;
  if (first.blockSize > head.size()) info.truncated = true;
  size_t inWindow = first.blockSize > head.size() ? head.size() : first.blockSize;
  readSubBlocks(ByteReader(head.data() + kBlockHeaderSize, inWindow - kBlockHeaderSize), channels, s.sampleRate);
  s.channels = channels;
  if (first.flags & kDsdFlag) {
    s.bitDepth = 1;
  } else if (first.flags & kFloatFlag) {
    s.bitDepth = 32;
  } else {
    uint32_t bits = ((first.flags & kBytesStoredMask) + 1) * 8;
    uint32_t shift = first.flags >> kShiftLsb & kShiftMask;
    s.bitDepth = shift < bits ? bits - shift : bits;
  }

  uint64_t totalSamples = first.totalKnown ? first.totalSamples : 0;
  if (flags & kWavPackMetaSeek) {
    std::vector<uint8_t> tail = src.tail();
    size_t end = tail.size();
    std::vector<std::pair<std::string, std::string>> id3;
    if (end >= kId3v1Size && isId3v1(tail.data() + end - kId3v1Size)) {
      id3 = readId3v1(tail.data() + end - kId3v1Size);
      end -= kId3v1Size;
    }
    uint64_t apeSize = readApeTag(tail.data(), end, info);
    end -= apeSize < end ? static_cast<size_t>(apeSize) : end;
    for (const auto& [key, value] : id3) addTag(info, key, value);
    uint64_t fromLast = 0;
    if (!first.totalKnown && lastBlockEnd(tail, end, fromLast)) totalSamples = fromLast;
  }
  if (totalSamples && s.sampleRate) {
    s.duration = double(totalSamples) / s.sampleRate;
    info.duration = s.duration;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
