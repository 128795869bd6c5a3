#include "MpegVideoSequence.h"

#include "../../ByteReader.h"
#include "StartCodes.h"

namespace qrn {

namespace {

constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kSequenceExtensionId = 1;
constexpr size_t kSequenceHeaderBytes = 8;
constexpr size_t kSequenceExtensionBytes = 6;
// How far past the header the extension may start (quantiser matrices).
constexpr size_t kExtensionSearch = 2 * 64 + 16;
constexpr uint32_t kVariableBitRate = 0x3FFFF;
constexpr uint32_t kBitRateUnit = 400;

// Frame rates by frame_rate_code, as numerator/denominator.
constexpr uint32_t kRates[9][2] = {{0, 1},     {24000, 1001}, {24, 1},     {25, 1},    {30000, 1001},
                                   {30, 1},    {50, 1},       {60000, 1001}, {60, 1}};

uint32_t gcd(uint32_t a, uint32_t b) {
  while (b) {
    uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

void reduceRatio(uint32_t& num, uint32_t& den) {
  uint32_t g = gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
}

void setDisplayRatio(uint64_t num, uint64_t den, uint32_t& darNum, uint32_t& darDen) {
  if (!num || !den || num > UINT32_MAX || den > UINT32_MAX) return;
  darNum = static_cast<uint32_t>(num);
  darDen = static_cast<uint32_t>(den);
  reduceRatio(darNum, darDen);
}

bool findVideoSequence(const uint8_t* data, size_t size, VideoSequence& out) {
  size_t at = findStartCode(data, size, 0, kSequenceHeader);
  if (at == size) return false;
  ByteReader r(data + at + 4, size - at - 4);
  uint32_t a = r.be32(), b = r.be32();
  if (r.failed()) return false;
  out = VideoSequence();
  out.width = a >> 20;
  out.height = (a >> 8) & 0xFFF;
  uint32_t aspect = (a >> 4) & 15, rateCode = a & 15;
  uint32_t bitRate = b >> 14;
  // All ones in the 18 base bits marks a variable rate in MPEG-1, and
  // encoders write it for MPEG-2 too.
  bool variable = bitRate == kVariableBitRate;
  uint32_t rateNum = rateCode < 9 ? kRates[rateCode][0] : 0, rateDen = rateCode < 9 ? kRates[rateCode][1] : 1;

  size_t extAt = findStartCode(data, size, at + 4 + kSequenceHeaderBytes, kExtension);
  if (extAt != size && extAt - at <= kExtensionSearch + kSequenceHeaderBytes + 4 &&
      size - extAt >= 4 + kSequenceExtensionBytes && (data[extAt + 4] >> 4) == kSequenceExtensionId) {
    const uint8_t* e = data + extAt + 4;
    out.mpeg2 = true;
    out.width |= uint32_t((e[1] & 1) << 1 | e[2] >> 7) << 12;
    out.height |= uint32_t(e[2] >> 5 & 3) << 12;
    uint32_t rateExt = uint32_t(e[2] & 0x1F) << 7 | e[3] >> 1;
    bitRate |= rateExt << 18;
    rateNum *= (e[5] >> 5 & 3) + 1;
    rateDen *= (e[5] & 0x1F) + 1;
  }
  // Checked after the extension: 4096 has 0 in the header's 12 bits.
  if (out.width == 0 || out.height == 0) return false;
  out.frameRate = rateNum ? double(rateNum) / rateDen : 0;
  if (!variable) out.bitRate = uint64_t(bitRate) * kBitRateUnit;

  // MPEG-2 codes display ratios; MPEG-1 codes pixel shapes, of which only
  // square pixels give an exact display ratio.
  if (aspect == 1) {
    out.darNum = out.width;
    out.darDen = out.height;
    reduceRatio(out.darNum, out.darDen);
  } else if (out.mpeg2 && aspect == 2) {
    out.darNum = 4, out.darDen = 3;
  } else if (out.mpeg2 && aspect == 3) {
    out.darNum = 16, out.darDen = 9;
  } else if (out.mpeg2 && aspect == 4) {
    out.darNum = 221, out.darDen = 100;
  }
  return true;
}

}  // namespace qrn
