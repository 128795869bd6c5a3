#include "ScanClock.h"

#include "Pes.h"

namespace qrn {

namespace {

// A step between two clock values larger than this is a discontinuity (a
// splice, a wrap of a damaged clock): clocks are sent at least every 0.7 s,
// and time stamps of different streams lie at most a few seconds apart.
constexpr int64_t kMaxClockStep = 5 * kPtsClock;

}  // namespace

void ScanClock::Run::tick(int64_t value, uint64_t& advances) {
  if (!known) {
    known = true;
    last = first = value;
    return;
  }
  int64_t offset = ptsDifference(first, value);
  lo = offset < lo ? offset : lo;
  hi = offset > hi ? offset : hi;
  int64_t step = ptsDifference(last, value);
  if (step > 0 && step <= kMaxClockStep) {
    elapsed += step;
    ++advances;
  }
  // Small steps back are reordered time stamps; the clock keeps its place.
  if (step > 0 || step < -kMaxClockStep) last = value;
}

}  // namespace qrn
