// WavPack: the first block header (and its metadata sub-blocks) gives the
// audio fields. With kWavPackMetaSeek the end of the file is read too, for
// APEv2 and ID3v1 tags and, for a file of unknown length, the last block.
// DSD audio (WavPack 5) is shown at its DSD rate.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "../../ByteReader.h"
#include "../Formats.h"
#include "../common/TailReader.h"
#include "../dsd/DsdRate.h"
#include "../tags/AudioTags.h"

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
constexpr uint8_t kIdDsdBlock = 0x0E;
constexpr uint8_t kIdSampleRate = 0x27;

// DSD audio: the header's rate is the rate of DSD bytes (eight samples) per
// channel, shifted down by the first byte of the DSD block; the sample
// counts count bytes at the shifted-up rate.
constexpr uint32_t kDsdSamplesPerByte = 8;
constexpr uint32_t kMaxDsdShift = 8;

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

// Most metadata sub-blocks looked at in the first block, and the bytes of
// the block read for them: the sub-blocks the report needs come before the
// audio bit stream.
constexpr int kMaxSubBlocks = 64;
constexpr size_t kSubBlockWindow = 4096;
// The last block is sought backwards from the end of the audio: a usual
// block's bytes first (encoders write a second or less of audio per block),
// at most several of the largest ones encoders write.
constexpr TailBound kLastBlockSearch{64 * 1024, 512 * 1024};

// What the first block's sub-blocks add to its header.
struct SubBlockFields {
  uint32_t channels = 0;
  uint32_t sampleRate = 0;  // a custom rate, else the header's
  uint32_t dsdShift = 0;
};

void readSubBlocks(ByteReader r, SubBlockFields& out) {
  for (int i = 0; i < kMaxSubBlocks && r.has(2); ++i) {
    uint8_t id = r.u8();
    uint32_t words = r.u8();
    if (id & kIdLarge) words |= uint32_t(r.le16()) << 8;
    uint32_t bytes = words * 2;
    uint32_t length = (id & kIdOddSize) && bytes ? bytes - 1 : bytes;
    if (r.failed()) return;
    switch (id & kIdMask) {
      case kIdChannelInfo:
        if (length >= 1 && r.has(1)) out.channels = r.here()[0];
        break;
      case kIdDsdBlock:
        if (length >= 1 && r.has(1)) out.dsdShift = r.here()[0];
        break;
      case kIdSampleRate:
        if (length >= 3 && r.has(3)) {
          ByteReader body(r.here(), std::min<size_t>(length, r.remaining()));
          out.sampleRate = body.le24() | (length >= 4 && body.has(1) ? uint32_t(body.u8()) << 24 : 0);
        }
        break;
      default:
        break;
    }
    // A sub-block past the window (the audio bit stream) ends the walk.
    if (!r.skip(bytes)) return;
  }
}

// The end of the last block before `end`, as a sample count; the search
// reads back from `end` until a block header with samples appears.
bool lastBlockEnd(MediaSource& src, uint64_t start, uint64_t end, uint64_t& samples, MediaInfo& info) {
  TailReader tail(src, start, kLastBlockSearch, end);
  tail.window([&](const uint8_t* window, size_t size) {
    for (size_t pos = size; pos-- > 0;) {
      BlockHeader h;
      if (window[pos] != 'w' || !readBlockHeader(window + pos, size - pos, h) || h.blockSamples == 0) continue;
      samples = h.blockIndex + h.blockSamples;
      return true;
    }
    return false;
  });
  tail.noteStop(info, "WavPack blocks");
  return samples != 0;
}

}  // namespace

bool wavPackSignature(const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "wvpk", 4) == 0; }

bool parseWavPack(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!wavPackSignature(probe.data(), probe.size())) return false;
  BlockHeader first;
  if (!readBlockHeader(probe.data(), probe.size(), first)) return false;
  info.container = "WavPack";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = (first.flags & kHybridFlag) ? "WavPack hybrid" : "WavPack";
  SubBlockFields fields;
  uint32_t rateIndex = first.flags >> kRateLsb & kRateMask;
  if (rateIndex < std::size(kSampleRates)) fields.sampleRate = kSampleRates[rateIndex];
  fields.channels = (first.flags & kMonoFlag) ? 1 : 2;
  // The file ends inside its first block.
  if (first.blockSize > src.size()) info.truncated = true;
  std::vector<uint8_t> block =
      src.read(kBlockHeaderSize, std::min<size_t>(first.blockSize - kBlockHeaderSize, kSubBlockWindow));
  readSubBlocks(ByteReader(block.data(), block.size()), fields);
  s.channels = fields.channels;
  s.sampleRate = fields.sampleRate;
  // The rate the sample counts are counted at.
  uint64_t countRate = fields.sampleRate;
  if (first.flags & kDsdFlag) {
    countRate = fields.dsdShift <= kMaxDsdShift ? countRate << fields.dsdShift : 0;
    uint64_t dsdRate = countRate * kDsdSamplesPerByte;
    setDsdRate(s, dsdRate <= UINT32_MAX ? static_cast<uint32_t>(dsdRate) : 0);
  } else if (first.flags & kFloatFlag) {
    s.bitDepth = 32;
  } else {
    uint32_t bits = ((first.flags & kBytesStoredMask) + 1) * 8;
    uint32_t shift = first.flags >> kShiftLsb & kShiftMask;
    s.bitDepth = shift < bits ? bits - shift : bits;
  }

  // Written to a pipe, the first block cannot know the total: it says
  // "unknown" or 0, and only the last block tells.
  bool totalKnown = first.totalKnown && first.totalSamples != 0;
  uint64_t totalSamples = totalKnown ? first.totalSamples : 0;
  if (flags & kWavPackMetaSeek) {
    uint64_t end = readTrailingTags(src, 0, info);
    uint64_t fromLast = 0;
    if (!totalKnown && lastBlockEnd(src, 0, end, fromLast, info)) totalSamples = fromLast;
  }
  if (totalSamples && countRate) {
    s.duration = double(totalSamples) / countRate;
    info.duration = s.duration;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
