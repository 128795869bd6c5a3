// FrameSpacing: one frame's duration from a handful of time stamps, whatever
// the order of coding (B-frames come out of order).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qrn {

// Sorts values in place and returns the smallest gap between distinct ones,
// in their unit; 0 when fewer than two distinct values are given.
template <typename T>
int64_t smallestGap(T* values, size_t count) {
  std::sort(values, values + count);
  int64_t best = 0;
  for (size_t i = 1; i < count; ++i) {
    int64_t gap = int64_t(values[i]) - int64_t(values[i - 1]);
    if (gap > 0 && (best == 0 || gap < best)) best = gap;
  }
  return best;
}

}  // namespace qrn
