// SampleRate: sample rates that formats store as floating point (AIFF's
// 80-bit extended, CAF's float64), made whole hertz safely.
#pragma once

#include <cstdint>

namespace qrn {

// Highest rate taken as real; anything above is damage.
constexpr double kMaxSampleRate = 1e9;

// The rate in whole hertz, truncated as tools show it (22254.545 Hz is
// 22254); 0 for NaN, infinities and rates below 1 Hz or above
// kMaxSampleRate, so the conversion to an integer is always defined.
inline uint32_t wholeHertz(double rate) {
  if (!(rate >= 1 && rate <= kMaxSampleRate)) return 0;
  return static_cast<uint32_t>(rate);
}

}  // namespace qrn
