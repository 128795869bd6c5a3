// DurationTally: which sample duration most samples of a track share, so that
// a first frame of odd length or a looped clip's seams do not hide a steady
// frame rate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

class DurationTally {
 public:
  // Notes n samples of this duration.
  void add(uint32_t duration, uint64_t n) {
    total_ += n;
    for (size_t i = 0; i < used_; ++i) {
      if (slots_[i].duration == duration) {
        slots_[i].samples += n;
        return;
      }
    }
    // Past the first few distinct durations the rate is not steady anyway.
    if (used_ < kSlots) slots_[used_++] = {duration, n};
  }
  // The duration that more than half of the samples have; 0 when none does.
  uint32_t dominant() const {
    for (size_t i = 0; i < used_; ++i)
      if (slots_[i].samples > total_ / 2) return slots_[i].duration;
    return 0;
  }
  uint64_t samples() const { return total_; }
  // The samples within a tick of duration d and their ticks together: a
  // time scale too coarse for the frame rate rounds one frame length to two
  // neighbouring values (33 and 34 for 29.97 fps in milliseconds).
  void nearby(uint32_t d, uint64_t& samples, uint64_t& ticks) const {
    samples = ticks = 0;
    for (size_t i = 0; i < used_; ++i) {
      uint32_t v = slots_[i].duration;
      if (v + 1 < d || v > uint64_t(d) + 1) continue;
      samples += slots_[i].samples;
      ticks += slots_[i].samples * v;
    }
  }

 private:
  static constexpr size_t kSlots = 8;
  struct Slot {
    uint32_t duration;
    uint64_t samples;
  };
  Slot slots_[kSlots] = {};
  size_t used_ = 0;
  uint64_t total_ = 0;
};

}  // namespace qrn
