// The audio delay: its units and rounding, and the earliest picture of the
// first group of pictures, which with B-frames is not the first one coded.
#include <gtest/gtest.h>

#include "core/MediaInfo.h"
#include "core/Formatter.h"
#include "core/formats/mpeg/GopTracker.h"
#include "core/formats/mpeg/Pes.h"

namespace qrn::test {
namespace {

constexpr uint32_t kAllUnits = kDelayMsec | kDelayPts | kDelaySamples;

struct LinesCase {
  int64_t pts;
  uint32_t rate;
  uint32_t flags;
  std::vector<std::string> lines;
};

TEST(AudioDelay, UnitsRoundingAndOrder) {
  const LinesCase cases[] = {
      {45000, 48000, kAllUnits, {"Audio delay: 500 ms", "Audio delay: 45000 PTS", "Audio delay: 24000 samples"}},
      // Milliseconds round to nearest, halves away from zero.
      {45, 48000, kDelayMsec, {"Audio delay: 1 ms"}},
      {44, 48000, kDelayMsec, {"Audio delay: 0 ms"}},
      {-45, 48000, kDelayMsec, {"Audio delay: -1 ms"}},
      {-44, 48000, kDelayMsec, {"Audio delay: 0 ms"}},
      // Samples truncate toward zero: 3 ticks are 1.6 samples at 48 kHz.
      {3, 48000, kDelaySamples, {"Audio delay: 1 samples"}},
      {-3, 48000, kDelaySamples, {"Audio delay: -1 samples"}},
      {-27902, 48000, kDelaySamples, {"Audio delay: -14881 samples"}},
      {90000, 44100, kDelaySamples | kDelayPts, {"Audio delay: 90000 PTS", "Audio delay: 44100 samples"}},
      // No rate: no sample line; no delay flag: no line at all.
      {900, 0, kAllUnits, {"Audio delay: 10 ms", "Audio delay: 900 PTS"}},
      {900, 48000, kWavPackMetaSeek, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pts) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(audioDelayLines(AudioDelay{c.flags, c.pts, c.rate}), c.lines);
  }
}

TEST(AudioDelay, DifferenceWrapsInto33BitSignedRange) {
  const struct {
    int64_t from, to, diff;
  } cases[] = {
      {1000, 4000, 3000},
      {4000, 1000, -3000},
      {kPtsWrap - 900, 900, 1800},      // audio after the wrap, video before it
      {900, kPtsWrap - 900, -1800},
      {0, kPtsWrap / 2 - 1, kPtsWrap / 2 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ptsDifference(c.from, c.to), c.diff) << c.from << " -> " << c.to;
}

// One PES payload given to the tracker: its bytes and its time stamp.
struct Feed {
  std::vector<uint8_t> bytes;
  int64_t pts;  // negative: the PES header has none
};

const std::vector<uint8_t> kSeq{0, 0, 1, 0xB3, 0x0A, 0x00, 0x78, 0x13};
const std::vector<uint8_t> kGop{0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00};
const std::vector<uint8_t> kPic{0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8};

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct GopCase {
  const char* name;
  std::vector<Feed> feeds;
  bool known;
  int64_t earliest;
};

TEST(GopTracker, EarliestPictureOfTheFirstGroup) {
  const GopCase cases[] = {
      {"I and P only", {{join({kSeq, kGop, kPic}), 3600}, {kPic, 7200}, {join({kGop, kPic}), 1800}}, true, 3600},
      // Open GOP: leading B-frames are shown before the I-frame coded first.
      {"B-frames before the I-frame",
       {{join({kSeq, kGop, kPic}), 10800}, {kPic, 3600}, {kPic, 7200}, {join({kGop, kPic}), 21600}, {kPic, 100}},
       true, 3600},
      // A new sequence header also ends the first group.
      {"no group headers", {{join({kSeq, kPic}), 5000}, {kPic, 4000}, {join({kSeq, kPic}), 10}}, true, 4000},
      // The time stamp belongs to the first picture that starts in the PES.
      {"start code split across packets",
       {{join({kSeq, kGop, {0, 0}}), 3000}, {{1, 0, 0, 0x0F}, -1}, {kPic, 5400}},
       true, 3000},
      {"time stamps around the wrap", {{join({kSeq, kGop, kPic}), 300}, {kPic, kPtsWrap - 3300}}, true,
       kPtsWrap - 3300},
      {"pictures without time stamps", {{join({kSeq, kGop, kPic}), -1}, {kPic, -1}}, false, 0},
      // A PES whose first picture belongs to the second group does not count.
      {"stamp of the next group's picture",
       {{join({kSeq, kGop, kPic}), 9000}, {join({kGop, kPic}), 1}}, true, 9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GopTracker gop;
    for (const auto& f : c.feeds) gop.feed(f.bytes.data(), f.bytes.size(), f.pts >= 0, f.pts < 0 ? 0 : f.pts);
    EXPECT_EQ(gop.known(), c.known);
    if (c.known) EXPECT_EQ(gop.earliestPts(), c.earliest);
  }
}

}  // namespace
}  // namespace qrn::test
