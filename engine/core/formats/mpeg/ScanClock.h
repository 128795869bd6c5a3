// ScanClock: how long a stream's clock has run since the scan began, from
// its system clock (SCR in program streams, PCR in transport streams), or
// from the PES time stamps where it carries none, and how many valid packs
// or packets the scan met. The clock, not a count of bytes, bounds how far
// a head or tail scan reads.
#pragma once

#include <cstdint>

namespace qrn {

class ScanClock {
 public:
  // A system clock value (90 kHz base).
  void clock(int64_t value) { clock_.tick(value, advances_); }
  // A PES time stamp; counts only while no system clock was seen.
  void stamp(int64_t pts) { stamps_.tick(pts, advances_); }
  // 90 kHz ticks the clock ran since its first value; a jump back or a jump
  // forward larger than a clock may step (a discontinuity) adds nothing.
  int64_t elapsed() const { return clock_.known ? clock_.elapsed : stamps_.elapsed; }
  // 90 kHz ticks between the lowest and the highest value seen, whatever
  // their order: how much of the stream's time a backward scan has covered.
  int64_t span() const { return clock_.known ? clock_.hi - clock_.lo : stamps_.hi - stamps_.lo; }
  // Times the clock moved forward: a scan whose clock stands still is not
  // following a stream.
  uint64_t advances() const { return advances_; }
  // A valid pack or packet was walked; and how many so far.
  void structure() { ++structures_; }
  uint64_t structures() const { return structures_; }

 private:
  struct Run {
    bool known = false;
    int64_t last = 0;
    int64_t elapsed = 0;
    int64_t first = 0, lo = 0, hi = 0;  // lo and hi relative to first
    void tick(int64_t value, uint64_t& advances);
  };
  Run clock_, stamps_;
  uint64_t advances_ = 0;
  uint64_t structures_ = 0;
};

}  // namespace qrn
