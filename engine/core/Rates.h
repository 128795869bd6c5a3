// Rates: bit rates from byte counts and durations, safe for any input.
#pragma once

#include <cmath>
#include <cstdint>

namespace qrn {

// Bits per second for bytes over seconds; 0 when the duration is not positive
// or the result would not fit (a damaged header can claim anything).
inline uint64_t bitRateOf(uint64_t bytes, double seconds) {
  if (!(seconds > 0)) return 0;
  double rate = double(bytes) * 8 / seconds;
  // 2^63: well inside uint64_t, so the conversion below is defined.
  if (!std::isfinite(rate) || rate >= 9.2e18) return 0;
  return static_cast<uint64_t>(rate);
}

}  // namespace qrn
