// Extended80: the IEEE 754 80-bit extended-precision number AIFF stores its
// sample rate in (sign and 15-bit exponent, then a 64-bit mantissa whose top
// bit is the integer bit, all big-endian).
#pragma once

#include <cstdint>

namespace qrn {

// Bytes of one 80-bit extended number.
constexpr int kExtended80Size = 10;

// The value as a double, rounded to its nearest; magnitudes beyond a
// double's range become infinities or zero, the all-ones exponent gives an
// infinity or NaN. Defined for every bit pattern.
double extended80ToDouble(const uint8_t* bytes);

}  // namespace qrn
