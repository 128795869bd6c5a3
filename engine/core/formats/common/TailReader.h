// TailWindow: a file's tail read back from its end in growing steps, for the
// stream formats that find their last time stamps there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaSource.h"

namespace qrn {

// The tail's first step, and the most of it read.
constexpr size_t kTailStep = 32 * 1024;
constexpr size_t kTailLimit = 256 * 1024;

// Reads the tail back from the end of src, never before `floor` (what a head
// scan already covered): first kTailStep bytes, then each step as long as
// all read so far, up to kTailLimit bytes in all, so the bytes are copied a
// bounded number of times. After each step `settled(data, size)` looks at the
// whole window; the reading stops when it returns true, at the limit, at the
// floor, or when a read comes back short (a cap).
template <class Settled>
void readTailUntil(MediaSource& src, uint64_t floor, Settled settled) {
  std::vector<uint8_t> tail;
  uint64_t start = src.size();
  size_t step = kTailStep;
  while (start > floor && tail.size() < kTailLimit) {
    size_t take =
        static_cast<size_t>(std::min<uint64_t>({uint64_t(step), start - floor, uint64_t(kTailLimit - tail.size())}));
    std::vector<uint8_t> more = src.read(start - take, take);
    if (more.size() != take) return;
    more.insert(more.end(), tail.begin(), tail.end());
    tail.swap(more);
    start -= take;
    if (settled(tail.data(), tail.size())) return;
    step = tail.size();
  }
}

}  // namespace qrn
