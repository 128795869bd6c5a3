// FrameRateGuess: a frame rate from time stamps rounded to a coarse clock
// (Matroska's millisecond time codes, ASF payloads, FLV tags, MP4 sample
// durations in a 1/1000 time scale), for containers whose headers may not
// say it. Every container that guesses a rate goes through here, so
// 29.97 fps reads 29.97 whatever carries it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qrn {

// The common frame rate nearest to fps when it lies within tolerance (frames
// per second); fps itself when none does.
double snapFrameRate(double fps, double tolerance);

// `frames` frames over `ticks` ticks of 1/ticksPerSecond second, snapped:
// the ticks are whole, so they are known to about one.
double frameRateOverTicks(double frames, double ticks, double ticksPerSecond);

// Frames per second from the presentation times of frames in ticks of
// 1/ticksPerSecond second, in any order (B-frames come out of order): the
// mean spacing over the longest run of frames without a missing one, taken
// to the nearest common rate that rounding each time to a tick cannot tell
// apart from it. 0 with fewer than two distinct times.
double frameRateFromTimes(std::vector<int64_t> times, double ticksPerSecond);

// True when every gap between the times, in any order, is a whole number
// of the smallest (frames a whole number of ticks long, some not yet seen):
// a few such times tell the rate. False with fewer than two distinct times.
bool evenlySpaced(std::vector<int64_t> times);

// Most frame times worth gathering for a rate.
constexpr size_t kMaxRateTimes = 256;

// True when the times gathered so far tell the rate: two seconds of them
// (29.97 and 30 fps differ by a millisecond a second), a few evenly spaced
// ones, or kMaxRateTimes.
bool timesTellRate(const std::vector<int64_t>& times, double ticksPerSecond);

}  // namespace qrn
