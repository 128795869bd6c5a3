#include "FrameRateGuess.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

constexpr double kCommonRates[] = {
    24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 48, 50, 60000.0 / 1001, 60, 120,
    5, 6, 7.5, 8, 10, 12, 12.5, 15, 20,
};

}  // namespace

double frameRateFromMilliseconds(std::vector<uint32_t> times) {
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (times.size() < 2) return 0;
  double span = times.back() - times.front();
  double fps = double(times.size() - 1) * 1000 / span;
  // Each time is rounded to the millisecond, so the span is known to about
  // one millisecond.
  double tolerance = fps / span;
  double best = 0;
  for (double rate : kCommonRates)
    if (std::fabs(rate - fps) <= tolerance && (best == 0 || std::fabs(rate - fps) < std::fabs(best - fps))) best = rate;
  return best ? best : fps;
}

}  // namespace qrn
