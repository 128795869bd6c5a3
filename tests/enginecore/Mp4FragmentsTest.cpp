// Fragmented MP4 of thousands of fragments over gigabytes: the length comes
// from the last fragment, found through the fragment index at the end, a
// segment index that lists every fragment, the tail when fragments are
// small, or a bounded walk of fragment headers; or from the movie extends
// header. Where none of these reaches the last fragment the length stays
// unknown rather than wrong.
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "Mp4Builder.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

constexpr uint64_t kKiB = 1024, kMiB = 1024 * 1024;
// Per fragment: 50 video frames of 512 ticks, 86 audio frames of 1024.
constexpr uint32_t kVideoFrames = 50, kVideoTicks = 512, kAudioFrames = 86, kAudioTicks = 1024;

enum class Index { None, FragmentIndex, SegmentIndex, ExtendsHeader };

uint32_t mediaTimescale(BoxPlan& trak) {
  BoxPlan* mdhd = findBox(trak.children, "mdia/mdhd");
  const Bytes& p = mdhd->payload;
  return uint32_t(p[12]) << 24 | uint32_t(p[13]) << 16 | uint32_t(p[14]) << 8 | p[15];
}

// Video frames per fragment, and whether each has its duration (and size)
// in the run rather than one default for all.
// Where the video's sample duration is: one default in each fragment's
// header, every sample's in the run, or only the movie's trex default (the
// fragments carry none).
enum class Durations { FragmentDefault, PerSample, TrexDefault };

struct VideoRun {
  uint32_t frames = kVideoFrames;
  Durations durations = Durations::FragmentDefault;
};

BoxPlan trackFragment(uint32_t id, uint32_t ticks, uint32_t frames, uint64_t base,
                      Durations durations = Durations::FragmentDefault) {
  bool perSample = durations == Durations::PerSample;
  Bytes run = cat({be(perSample ? 0x300 : 0, 4), be(frames, 4)});
  const Bytes sample = cat({be(ticks, 4), be(1000, 4)});
  for (uint32_t i = 0; perSample && i < frames; ++i) run.insert(run.end(), sample.begin(), sample.end());
  // tfhd: the base is the moof; flag 8: a default sample duration follows the id.
  Bytes tfhd = cat({be(0x020008, 4), be(id, 4), be(perSample ? 1 : ticks, 4)});
  if (durations == Durations::TrexDefault) tfhd = cat({be(0x020000, 4), be(id, 4)});
  return node("traf", {leaf("tfhd", tfhd), leaf("tfdt", cat({be(0x01000000, 4), be(base, 8)})), leaf("trun", run)});
}

BoxPlan movieFragment(uint32_t i, const VideoRun& video = {}) {
  return node("moof", {leaf("mfhd", cat({be(0, 4), be(i + 1, 4)})),
                       trackFragment(1, kVideoTicks, video.frames, uint64_t(i) * video.frames * kVideoTicks,
                                     video.durations),
                       trackFragment(2, kAudioTicks, kAudioFrames, uint64_t(i) * kAudioFrames * kAudioTicks)});
}

struct Movie {
  PieceFile file;
  double seconds;         // the video's end, the longest track
  double frameRate;
};

// ftyp and moov of the fixture, then `count` fragments of `bytes` each; the
// media data box of fragment `damaged` (when below count) claims 3 bytes.
Movie fragmentedMovie(uint32_t count, uint64_t bytes, Index index, uint64_t cut = 0, uint32_t damaged = UINT32_MAX,
                      const VideoRun& video = {}) {
  auto boxes = parseBoxes(readFile(mediaDir() + "/mp4-fragmented-no-mfra.mp4"));
  BoxPlan* moov = findBox(boxes, "moov");
  EXPECT_NE(moov, nullptr);
  uint32_t videoScale = mediaTimescale(moov->children[1]);
  double seconds = double(count) * video.frames * kVideoTicks / videoScale;
  // The movie timescale of ffmpeg's files is 1000.
  if (index == Index::ExtendsHeader)
    findBox(moov->children, "mvex")->children.push_back(leaf("mehd", cat({be(0, 4), be(uint64_t(seconds * 1000), 4)})));
  if (video.durations == Durations::TrexDefault)
    for (BoxPlan& trex : findBox(moov->children, "mvex")->children) {
      // Version and flags, track id, description index, then the duration.
      Bytes duration = be(kVideoTicks, 4);
      if (trex.type == "trex" && trex.payload.size() >= 16 && trex.payload[7] == 1)
        std::copy(duration.begin(), duration.end(), trex.payload.begin() + 12);
    }
  SparseFile out;
  out.add(*findBox(boxes, "ftyp"));
  out.add(*moov);
  uint64_t moofSize = movieFragment(0, video).size();
  if (index == Index::SegmentIndex) {
    Bytes refs;
    for (uint32_t i = 0; i < count; ++i)
      refs = cat({refs, be(bytes, 4), be(video.frames * kVideoTicks, 4), be(0x90000000, 4)});
    out.add(leaf("sidx", cat({be(0x01000000, 4), be(1, 4), be(videoScale, 4), be(0, 8), be(0, 8), be(0, 2),
                              be(count, 2), refs})));
  }
  std::vector<uint64_t> offsets;
  for (uint32_t i = 0; i < count; ++i) {
    offsets.push_back(out.size());
    out.add(movieFragment(i, video));
    if (i == damaged) {
      out.addBytes(cat({be(3, 4), text("mdat")}));
      out.addZeros(bytes - moofSize - 8);
    } else {
      out.add(leaf("mdat", {}, bytes - moofSize - 8));
    }
  }
  if (index == Index::FragmentIndex) {
    std::vector<BoxPlan> tables;
    for (uint32_t track = 1; track <= 2; ++track) {
      Bytes entries;
      for (uint32_t i = 0; i < count; ++i) entries = cat({entries, be(i, 8), be(offsets[i], 8), be(0x010101, 3)});
      tables.push_back(leaf("tfra", cat({be(0x01000000, 4), be(track, 4), be(0, 4), be(count, 4), entries})));
    }
    BoxPlan mfra = node("mfra", tables);
    mfra.children.push_back(leaf("mfro", cat({be(0, 4), be(mfra.size() + 16, 4)})));
    out.add(mfra);
  }
  return {out.cutTo(out.size() - cut), seconds, double(videoScale) / kVideoTicks};
}

struct FragmentCase {
  const char* name;
  uint32_t count;
  uint64_t bytes;        // per fragment
  Index index;
  uint64_t mostRead;
};

class Mp4FragmentLength : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Mp4FragmentLength, FromTheLastFragment) {
  const FragmentCase& c = GetParam();
  Movie movie = fragmentedMovie(c.count, c.bytes, c.index);
  MediaInfo info = analyzeMedia(movie.file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_FALSE(info.truncated);
  EXPECT_NEAR(info.duration, movie.seconds, 1e-6);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_NEAR(info.streams[0].frameRate, movie.frameRate, 1e-6);
  EXPECT_LE(movie.file.total(), c.mostRead);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Mp4FragmentLength,
    ::testing::Values(FragmentCase{"fragmentIndexAtTheEnd", 1500, 1 * kMiB, Index::FragmentIndex, 64 * kKiB},
                      FragmentCase{"segmentIndexListingAll", 1500, 1 * kMiB, Index::SegmentIndex, 64 * kKiB},
                      FragmentCase{"movieExtendsHeader", 1500, 1 * kMiB, Index::ExtendsHeader, 64 * kKiB},
                      FragmentCase{"smallFragmentsInTheTail", 3000, 24 * kKiB, Index::None, 128 * kKiB},
                      FragmentCase{"largeFragmentsWalked", 100, 16 * kMiB, Index::None, 1 * kMiB},
                      // Ten thousand fragments: the answer comes from what
                      // indexes them or from the tail, never from a walk.
                      FragmentCase{"tenThousandFragmentIndex", 10000, 1 * kMiB, Index::FragmentIndex, 64 * kKiB},
                      FragmentCase{"tenThousandSegmentIndex", 10000, 1 * kMiB, Index::SegmentIndex, 192 * kKiB},
                      FragmentCase{"tenThousandExtendsHeader", 10000, 1 * kMiB, Index::ExtendsHeader, 64 * kKiB},
                      FragmentCase{"tenThousandOf200KiBInTheTail", 10000, 200 * kKiB, Index::None, 512 * kKiB}),
    [](const ::testing::TestParamInfo<FragmentCase>& p) { return std::string(p.param.name); });

// Too many large fragments to walk and nothing that indexes them, or a
// damaged header on the way: no length is better than the length of the
// fragments walked so far.
TEST(Mp4FragmentLength, UnknownRatherThanWrong) {
  const struct {
    const char* name;
    uint32_t count;
    uint64_t bytes;
    uint32_t damaged;
    bool boundNamed;        // the text says the walk's bound left fragments out
  } cases[] = {
      {"tooManyToWalk", 3000, 1 * kMiB, UINT32_MAX, true},
      {"damagedHeaderMidway", 60, 16 * kMiB, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Movie movie = fragmentedMovie(c.count, c.bytes, Index::None, 0, c.damaged);
    MediaInfo info = analyzeMedia(movie.file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_LT(info.duration, 0);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_NEAR(info.streams[0].frameRate, movie.frameRate, 1e-6);
    EXPECT_LE(movie.file.total(), 1 * kMiB);
    EXPECT_EQ(info.leftOut.size(), c.boundNamed ? 1u : 0u);
  }
}

// Fragments whose headers hold tens of thousands of samples, each with its
// own duration: their runs are summed however large the moof box grows.
TEST(Mp4FragmentLength, RunsOfAnyLength) {
  for (uint32_t frames : {200u, 40000u}) {
    SCOPED_TRACE(frames);
    Movie movie = fragmentedMovie(3, 2 * kMiB, Index::None, 0, UINT32_MAX, {frames, Durations::PerSample});
    MediaInfo info = analyzeMedia(movie.file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_NEAR(info.duration, movie.seconds, 1e-6);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_NEAR(info.streams[0].frameRate, movie.frameRate, 1e-6);
    EXPECT_LE(movie.file.total(), 1 * kMiB);
  }
}

// Fragments that carry no sample duration, neither a default in their
// header nor one per sample (as some muxers write them): the movie's trex
// default gives the frame rate and the length.
TEST(Mp4FragmentLength, TrexDefaultWhenTheFragmentsCarryNone) {
  Movie movie = fragmentedMovie(20, 64 * kKiB, Index::None, 0, UINT32_MAX, {kVideoFrames, Durations::TrexDefault});
  MediaInfo info = analyzeMedia(movie.file, 0);
  ASSERT_TRUE(info.recognised);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_NEAR(info.streams[0].frameRate, movie.frameRate, 1e-6);
  EXPECT_NEAR(info.duration, movie.seconds, 1e-6);
}

// The last fragment's media cut short: the length is the last fragment's end
// and the file ends early.
TEST(Mp4FragmentLength, LastFragmentCutShort) {
  for (Index index : {Index::None, Index::SegmentIndex}) {
    SCOPED_TRACE(static_cast<int>(index));
    Movie movie = fragmentedMovie(60, 8 * kMiB, index, 5 * kMiB);
    MediaInfo info = analyzeMedia(movie.file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_TRUE(info.truncated);
    EXPECT_NEAR(info.duration, movie.seconds, 1e-6);
  }
}

}  // namespace
}  // namespace qrn::test
