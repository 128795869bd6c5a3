#include "FrameRateGuess.h"

#include <algorithm>
#include <cmath>

#include "FrameSpacing.h"

namespace qrn {

namespace {

// Seconds of times that tell rates a tick apart per second; evenly spaced
// times that tell the rate sooner.
constexpr double kSecondsForRate = 2;
constexpr size_t kFewRateTimes = 16;

constexpr double kCommonRates[] = {
    24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 48, 50, 60000.0 / 1001, 60, 120,
    5, 6, 7.5, 8, 10, 12, 12.5, 15, 20,
};

}  // namespace

double snapFrameRate(double fps, double tolerance) {
  double best = 0;
  for (double rate : kCommonRates)
    if (std::fabs(rate - fps) <= tolerance && (best == 0 || std::fabs(rate - fps) < std::fabs(best - fps))) best = rate;
  return best ? best : fps;
}

double frameRateFromTimes(std::vector<int64_t> times, double ticksPerSecond) {
  int64_t gap = smallestGap(times.data(), times.size());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (gap <= 0 || !(ticksPerSecond > 0)) return 0;
  // A gap of half a frame more than the smallest (and a tick of rounding)
  // is a missing frame: a frame not yet seen, or one dropped.
  int64_t missing = gap + gap / 2 + 1;
  size_t bestFrom = 0, bestTo = 0;
  for (size_t from = 0, to = 1; to < times.size(); ++to) {
    if (times[to] - times[to - 1] > missing) from = to;
    if (to - from > bestTo - bestFrom) bestFrom = from, bestTo = to;
  }
  double span = double(times[bestTo] - times[bestFrom]);
  if (span <= 0) return 0;
  return frameRateOverTicks(double(bestTo - bestFrom), span, ticksPerSecond);
}

double frameRateOverTicks(double frames, double ticks, double ticksPerSecond) {
  double fps = frames * ticksPerSecond / ticks;
  return snapFrameRate(fps, fps / ticks);
}

bool evenlySpaced(std::vector<int64_t> times) {
  int64_t gap = smallestGap(times.data(), times.size());
  if (gap <= 0) return false;
  for (size_t i = 1; i < times.size(); ++i)
    if ((times[i] - times[i - 1]) % gap != 0) return false;
  return true;
}

bool timesTellRate(const std::vector<int64_t>& times, double ticksPerSecond) {
  if (times.size() >= kMaxRateTimes) return true;
  if (times.empty()) return false;
  auto [low, high] = std::minmax_element(times.begin(), times.end());
  if (double(*high - *low) >= kSecondsForRate * ticksPerSecond) return true;
  return times.size() >= kFewRateTimes && evenlySpaced(times);
}

}  // namespace qrn
