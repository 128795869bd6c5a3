#include "DtsHeader.h"

#include <cstring>

#include "BitReader.h"

namespace qrn {

namespace {

constexpr uint32_t kFamilyDts = 1;
// The core header after its sync word, as 16-bit big-endian words.
constexpr size_t kCoreHeaderBytes = 11;
constexpr uint32_t kSampleRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050,
                                       44100, 0, 0, 12000, 24000, 48000, 0, 0};
// Channels by AMODE; codes above 15 are user-defined.
constexpr uint8_t kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
// bit/s by RATE; the last three are open, variable and lossless.
constexpr uint32_t kBitRates[32] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                    256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
                                    960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                    1536000, 1920000, 2048000, 3072000, 3840000, 0,       0,       0};
constexpr uint32_t kSamplesPerBlock = 32;
// Fewer blocks or bytes than these are not a valid frame.
constexpr uint32_t kMinBlocks = 6;
constexpr uint32_t kMinFrameBytes = 96;
constexpr uint32_t kSubstreamSync = 0x64582025;

enum class Packing { Be16, Le16, Be14, Le14 };

bool syncOf(const uint8_t* p, Packing& packing) {
  if (std::memcmp(p, "\x7F\xFE\x80\x01", 4) == 0) packing = Packing::Be16;
  else if (std::memcmp(p, "\xFE\x7F\x01\x80", 4) == 0) packing = Packing::Le16;
  // The 14-bit syncs end four bits into their third word.
  else if (std::memcmp(p, "\x1F\xFF\xE8\x00\x07", 5) == 0 && (p[5] & 0xF0) == 0xF0) packing = Packing::Be14;
  else if (std::memcmp(p, "\xFF\x1F\x00\xE8", 4) == 0 && (p[4] & 0xF0) == 0xF0 && p[5] == 0x07) packing = Packing::Le14;
  else return false;
  return true;
}

// The header bits after the sync word as a 16-bit big-endian bit string.
void normalize(const uint8_t* p, Packing packing, uint8_t* out) {
  bool little = packing == Packing::Le16 || packing == Packing::Le14;
  auto word = [&](size_t i) -> uint32_t {
    const uint8_t* w = p + 2 * i;
    return little ? uint32_t(w[1]) << 8 | w[0] : uint32_t(w[0]) << 8 | w[1];
  };
  if (packing == Packing::Be16 || packing == Packing::Le16) {
    for (size_t i = 0; i < kCoreHeaderBytes / 2 + 1; ++i) {
      uint32_t w = word(2 + i);
      out[2 * i] = uint8_t(w >> 8);
      out[2 * i + 1] = uint8_t(w);
    }
    return;
  }
  // 14 bits in each word; the sync takes the first 32 bits of those.
  uint64_t acc = 0;
  int have = 0;
  size_t written = 0, skip = 32;
  for (size_t i = 0; i < kDtsHeaderBytes / 2 && written < kCoreHeaderBytes; ++i) {
    acc = acc << 14 | (word(i) & 0x3FFF);
    have += 14;
    while (have >= 8 && written < kCoreHeaderBytes) {
      uint8_t b = uint8_t(acc >> (have - 8));
      have -= 8;
      if (skip) {
        skip -= 8;
        continue;
      }
      out[written++] = b;
    }
  }
}

bool readSubstream(const uint8_t* p, AudioFrame& out) {
  // After the sync: up to 8 + 2 + 1 + 12 + 20 bits.
  BitReader r(p + 4, 6);
  r.skip(8 + 2);  // user-defined bits and substream index
  bool wide = r.bit();
  r.skip(wide ? 12 : 8);  // header size
  uint32_t size = r.bits(wide ? 20 : 16) + 1;
  if (size < kDtsHeaderBytes) return false;
  out = AudioFrame{};
  out.size = size;
  out.family = kFamilyDts;
  out.codec = "DTS-HD";
  return true;
}

}  // namespace

bool readDtsFrame(const uint8_t* p, size_t avail, AudioFrame& out) {
  if (avail < kDtsHeaderBytes) return false;
  if ((uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) == kSubstreamSync)
    return readSubstream(p, out);
  Packing packing;
  if (!syncOf(p, packing)) return false;
  uint8_t header[kCoreHeaderBytes + 1] = {};
  normalize(p, packing, header);
  BitReader r(header, kCoreHeaderBytes);
  bool normal = r.bit();  // frame type: 1 = normal frame
  r.skip(5 + 1);          // deficit sample count, CRC flag
  uint32_t blocks = r.bits(7) + 1;
  uint32_t bytes = r.bits(14) + 1;
  uint32_t amode = r.bits(6);
  uint32_t rate = kSampleRates[r.bits(4)];
  uint32_t bitRate = kBitRates[r.bits(5)];
  r.skip(1 + 1 + 1 + 1 + 1 + 3 + 1 + 1);  // fixed bit to ASPF
  uint32_t lfe = r.bits(2);
  if (!normal || blocks < kMinBlocks || bytes < kMinFrameBytes || rate == 0 || lfe == 3) return false;
  AudioFrame f;
  // A 14-bit stream stores 14 bits in every 16.
  f.size = packing == Packing::Be14 || packing == Packing::Le14 ? bytes * 16 / 14 : bytes;
  f.samples = blocks * kSamplesPerBlock;
  f.sampleRate = rate;
  f.channels = amode < 16 ? kChannels[amode] + (lfe ? 1 : 0) : 0;
  f.bitRate = bitRate;
  f.family = kFamilyDts;
  f.codec = "DTS";
  out = f;
  return true;
}

}  // namespace qrn
