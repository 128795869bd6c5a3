/*
 * Checks TAK metadata payloads against a closing 24-bit CRC and decodes the bit fields of
 * STREAMINFO. takPayloadIntact runs takCrc24 over all but the last kTakCrcSize bytes and compares
 * the result with the stored CRC. readTakStreamInfo reads the fields least significant bit first
 * through LsbBits, then derives the frame length from the frame type and the decoded rate.
 */
#include "TakStreamInfo.h"

namespace qrn {

namespace {

constexpr uint32_t kCrcStart = 0xB704CE;
constexpr uint32_t kCrcPolynomial = 0x864CFB;
constexpr uint32_t kCrcTop = 0x800000;
constexpr uint32_t kCrcMask = 0xFFFFFF;

// Field widths and offsets of STREAMINFO.
constexpr int kCodecBits = 6;
constexpr int kProfileBits = 4;
constexpr int kFrameTypeBits = 4;
constexpr int kSamplesBits = 35;
constexpr int kDataTypeBits = 3;
constexpr int kRateBits = 18;
constexpr int kBitsBits = 5;
constexpr int kChannelBits = 4;
// 6+4+4+35+3+18+5+4 = 79 bits, so a STREAMINFO payload needs at least 10 bytes.
constexpr int kAllBits = kCodecBits + kProfileBits + kFrameTypeBits + kSamplesBits + kDataTypeBits + kRateBits +
                         kBitsBits + kChannelBits;
constexpr uint32_t kMinRate = 6000;
constexpr uint32_t kMinBits = 8;
constexpr uint32_t kMinChannels = 1;

// Frame lengths by type: the first four in 1/32 s, the others in samples.
constexpr uint32_t kFrameTypes[] = {3, 4, 6, 8, 4096, 8192, 16384, 512, 1024, 2048};
constexpr uint32_t kTimedTypes = 4;
constexpr int kTimeShift = 5;
// A frame holds at most this many samples, or a quarter second.
constexpr uint32_t kMaxTimedFrame = 16384;
constexpr uint32_t kQuarterSecondType = 3;

// Bits least significant first, as TAK writes its fields.
class LsbBits {
 public:
  LsbBits(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Bits past byte n read as zero, so reads never leave the buffer; the i-th bit taken becomes bit
  // i of the result.
  uint64_t take(int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i, ++pos_)
      if (pos_ / 8 < n_) v |= uint64_t(p_[pos_ / 8] >> (pos_ % 8) & 1) << i;
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

uint32_t frameSamples(uint32_t type, uint32_t rate) {
  if (type < kTimedTypes) {
    // A timed type is in 32nds of a second: 44100 Hz with type 3 (8/32 s) gives 44100*8 >> 5 =
    // 11025 samples; more than kMaxTimedFrame gives 0.
    uint32_t n = static_cast<uint32_t>(uint64_t(rate) * kFrameTypes[type] >> kTimeShift);
    return n <= kMaxTimedFrame ? n : 0;
  }
  if (type >= sizeof kFrameTypes / sizeof kFrameTypes[0]) return 0;
  // A type counted in samples must fit a quarter second: at 8000 Hz the limit is 2000, so type 4
  // (4096) gives 0.
  uint32_t limit = static_cast<uint32_t>(uint64_t(rate) * kFrameTypes[kQuarterSecondType] >> kTimeShift);
  return kFrameTypes[type] <= limit ? kFrameTypes[type] : 0;
}

}  // namespace

uint32_t takCrc24(const uint8_t* p, size_t n) {
  uint32_t crc = kCrcStart;
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint32_t(p[i]) << 16;
    // The register is shifted toward its top bit, and the mask keeps it at 24 bits.
    for (int k = 0; k < 8; ++k) crc = (crc & kCrcTop) ? (crc << 1 ^ kCrcPolynomial) & kCrcMask : crc << 1 & kCrcMask;
  }
  return crc;
}

bool takPayloadIntact(const uint8_t* p, size_t n) {
  if (n < kTakCrcSize) return false;
  const uint8_t* c = p + n - kTakCrcSize;
  return takCrc24(p, n - kTakCrcSize) == (uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
}

bool readTakStreamInfo(const uint8_t* p, size_t n, TakStreamInfo& out) {
  if (n * 8 < kAllBits) return false;
  LsbBits b(p, n);
  TakStreamInfo s;
  s.codec = static_cast<uint32_t>(b.take(kCodecBits));
  b.take(kProfileBits);
  uint32_t frameType = static_cast<uint32_t>(b.take(kFrameTypeBits));
  s.samples = b.take(kSamplesBits);
  b.take(kDataTypeBits);
  // Each field is stored as an offset from its minimum: a raw rate of 38100 plus 6000 gives 44100.
  s.sampleRate = static_cast<uint32_t>(b.take(kRateBits)) + kMinRate;
  s.bitsPerSample = static_cast<uint32_t>(b.take(kBitsBits)) + kMinBits;
  s.channels = static_cast<uint32_t>(b.take(kChannelBits)) + kMinChannels;
  // A bad frame type leaves frameSamples at 0, but the call still succeeds.
  s.frameSamples = frameSamples(frameType, s.sampleRate);
  out = s;
  return true;
}

}  // namespace qrn
