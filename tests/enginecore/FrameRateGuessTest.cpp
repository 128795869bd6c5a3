// The one frame-rate guess every container that reads time stamps shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/formats/common/FrameRateGuess.h"

namespace qrn::test {
namespace {

TEST(FrameRateGuess, MillisecondTimesToCommonRates) {
  // Frame times in ms from 3100, each rounded. At 1001/30 ms this gives 3100, 3133, 3167, 3200…
  auto spaced = [](int n, double ms, uint32_t start = 3100) {
    std::vector<uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(start + static_cast<uint32_t>(i * ms + 0.5));
    return t;
  };
  const struct {
    const char* name;
    std::vector<uint32_t> times;
    double want;
  } cases[] = {
      {"25 fps", spaced(32, 40), 25},
      {"30000/1001 from rounded times", spaced(32, 1001.0 / 30), 30000.0 / 1001},
      {"30 fps", spaced(32, 1000.0 / 30), 30},
      {"24000/1001", spaced(32, 1001.0 / 24), 24000.0 / 1001},
      {"reordered frames", {3100, 3220, 3140, 3180, 3300, 3260}, 25},
      {"an uncommon rate is kept", spaced(11, 37), 1000.0 / 37},
      {"one frame", {3100}, 0},
      {"the same time twice", {3100, 3100}, 0},
  };
  // Sorted, the reordered case is 40 ms apart, so 25 fps. A single time or two equal times give no
  // spacing and yield 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(frameRateFromTimes(std::vector<int64_t>(c.times.begin(), c.times.end()), 1000), c.want, 1e-9);
  }
}

// Times of n frames at fps in ticks of 1/ticks s, rounded to the tick.
std::vector<int64_t> ticked(int n, double fps, double ticks, int64_t start = 0) {
  // Rounded tick times; at 30000/1001 fps in 90 kHz ticks the frames are 3003 ticks apart.
  std::vector<int64_t> t;
  for (int i = 0; i < n; ++i) t.push_back(start + static_cast<int64_t>(i * ticks / fps + 0.5));
  return t;
}

TEST(FrameRateGuess, TimesInAnyTickToCommonRates) {
  const double ntsc = 30000.0 / 1001;
  // Two B-frames between references, in coding order, cut after a
  // reference: the frames shown before it are not all in yet.
  std::vector<int64_t> coded = {0, 120, 40, 80, 240, 160, 200, 360};
  std::vector<int64_t> dropped = ticked(40, 25, 1000);
  // Removing frame 30 leaves one 80 ms gap. The 30 frames before it still give 25 fps.
  dropped.erase(dropped.begin() + 30);
  const struct {
    const char* name;
    std::vector<int64_t> times;
    double ticks;
    double want;
  } cases[] = {
      {"29.97 fps in milliseconds over two seconds", ticked(64, ntsc, 1000, -16), 1000, ntsc},
      {"29.97 fps in 90 kHz ticks", ticked(8, ntsc, 90000), 90000, ntsc},
      {"59.94 fps in milliseconds", ticked(128, 2 * ntsc, 1000), 1000, 2 * ntsc},
      {"frames of exactly 33 ms are 30.303 fps", ticked(64, 1000.0 / 33, 1000), 1000, 1000.0 / 33},
      {"B-frames in coding order, the last ones not yet seen", coded, 1000, 25},
      {"a dropped frame: the longest run without one", dropped, 1000, 25},
      {"ticks of 100 ns", ticked(10, 24, 1e7), 1e7, 24},
      {"one time", {5}, 1000, 0},
      {"no ticks per second", ticked(8, 25, 1000), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(frameRateFromTimes(c.times, c.ticks), c.want, 1e-9);
  }
}

// The nearest common rate within the tolerance wins. 29.98 is 0.01 from 29.97 and snaps to it;
// 29.99 is 0.01 from 30 and snaps there. 30.303 is 0.303 from 30, so it snaps only with a
// tolerance of 0.5.
TEST(FrameRateGuess, SnapsOnlyWithinTheTolerance) {
  const struct {
    double fps, tolerance, want;
  } cases[] = {
      {29.98, 0.02, 30000.0 / 1001}, {29.99, 0.02, 30}, {30.303, 0.01, 30.303}, {30.303, 0.5, 30},
      {24.99, 0.001, 24.99},         {0, 0.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_NEAR(snapFrameRate(c.fps, c.tolerance), c.want, 1e-9);
  }
}

// Coded-order B-frame times differ by multiples of 40, so they count as even. Rounded 29.97 fps
// alternates 33 and 34 ms, which is not even.
TEST(FrameRateGuess, EvenlySpacedTimes) {
  const struct {
    const char* name;
    std::vector<int64_t> times;
    bool even;
  } cases[] = {
      {"25 fps in milliseconds", ticked(16, 25, 1000), true},
      {"B-frames not yet seen leave whole multiples", {0, 120, 40, 80, 240, 160, 200, 360}, true},
      {"29.97 fps in milliseconds: 33 and 34", ticked(16, 30000.0 / 1001, 1000), false},
      {"one time", {7}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(evenlySpaced(c.times), c.even);
  }
}

// Evenly spaced times need 16; uneven 29.97 fps times need about two seconds. 256 times count as
// enough even when uneven and short, and 255 do not.
TEST(FrameRateGuess, WhenTheTimesTellTheRate) {
  const double ntsc = 30000.0 / 1001;
  const struct {
    const char* name;
    std::vector<int64_t> times;
    double ticks;
    bool enough;
  } cases[] = {
      {"16 evenly spaced", ticked(16, 25, 1000), 1000, true},
      {"15 evenly spaced", ticked(15, 25, 1000), 1000, false},
      {"29.97 fps over one second", ticked(31, ntsc, 1000), 1000, false},
      {"29.97 fps over two seconds", ticked(61, ntsc, 1000), 1000, true},
      {"two seconds in 90 kHz ticks", ticked(61, ntsc, 90000), 90000, true},
      {"as many as are kept, uneven and short", ticked(256, 300, 1000), 1000, true},
      {"one fewer", ticked(255, 300, 1000), 1000, false},
      {"none", {}, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(timesTellRate(c.times, c.ticks), c.enough);
  }
}

}  // namespace
}  // namespace qrn::test
