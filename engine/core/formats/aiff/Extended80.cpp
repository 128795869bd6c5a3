#include "Extended80.h"

#include <cmath>
#include <limits>

namespace qrn {

namespace {

constexpr int kExponentBias = 16383;
constexpr uint32_t kMaxExponent = 0x7FFF;
// The mantissa is an integer with 63 bits after the binary point.
constexpr int kFractionBits = 63;

}  // namespace

double extended80ToDouble(const uint8_t* bytes) {
  bool negative = bytes[0] & 0x80;
  uint32_t exponent = uint32_t(bytes[0] & 0x7F) << 8 | bytes[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < kExtended80Size; ++i) mantissa = mantissa << 8 | bytes[i];
  double value;
  if (exponent == kMaxExponent) {
    // Only the fraction bits tell an infinity from a NaN; the integer bit
    // does not count.
    bool nan = mantissa << 1 != 0;
    value = nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  } else {
    // Denormals have exponent 0 but scale as exponent 1. ldexp saturates to
    // infinity or zero outside a double's range, so no exponent is unsafe.
    int scale = int(exponent == 0 ? 1 : exponent) - kExponentBias - kFractionBits;
    value = std::ldexp(static_cast<double>(mantissa), scale);
  }
  return negative ? -value : value;
}

}  // namespace qrn
