// MP4 movies whose moov box is megabytes of sample tables or cover art: every
// track and tag is found by reading box headers and the few small boxes a
// figure needs, and "ends early" is said only when the file is shorter than
// its boxes declare.
#include <gtest/gtest.h>

#include <algorithm>

#include "MediaFiles.h"
#include "Mp4Builder.h"
#include "core/Analyze.h"
#include "core/Tags.h"

namespace qrn::test {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// What reading a movie's headers may cost, however large its tables.
constexpr uint64_t kHeaderReads = 64 * 1024;

std::vector<BoxPlan> fixture(const char* name) { return parseBoxes(readFile(mediaDir() + "/" + name)); }

// An hour-long film's tables: n entries of sample sizes, 64-bit chunk
// offsets, composition offsets and sync samples, all zeros.
void growTables(BoxPlan& stbl, uint64_t n, bool descriptionLast) {
  std::vector<BoxPlan> kids;
  BoxPlan description;
  for (const auto& c : stbl.children) {
    if (c.type == "stsz") {
      kids.push_back(leaf("ctts", cat({be(0, 4), be(n, 4)}), 8 * n));
      kids.push_back(leaf("stss", cat({be(0, 4), be(n, 4)}), 4 * n));
      kids.push_back(leaf("stsz", cat({be(0, 4), be(0, 4), be(n, 4)}), 4 * n));
    } else if (c.type == "stco") {
      kids.push_back(leaf("co64", cat({be(0, 4), be(n, 4)}), 8 * n));
    } else if (c.type == "stsd" && descriptionLast) {
      description = c;
    } else {
      kids.push_back(c);
    }
  }
  if (descriptionLast) kids.push_back(description);
  stbl.children = kids;
}

struct FilmCase {
  const char* name;
  int extraAudio;          // copies of the audio track
  uint64_t entries;        // per table
  bool moovLast;           // after a 5 GiB mdat with a 64-bit size
  bool descriptionLast;    // stsd after the tables
};

class Mp4Film : public ::testing::TestWithParam<FilmCase> {};

TEST_P(Mp4Film, EveryTrackFromTheHeadersAlone) {
  const FilmCase& c = GetParam();
  auto boxes = fixture("mp4-h264-aac-faststart.mp4");
  BoxPlan* moov = findBox(boxes, "moov");
  ASSERT_NE(moov, nullptr);
  std::vector<BoxPlan> tracks;
  for (auto& child : moov->children) {
    if (child.type != "trak") continue;
    BoxPlan* stbl = findBox(child.children, "mdia/minf/stbl");
    ASSERT_NE(stbl, nullptr);
    growTables(*stbl, c.entries, c.descriptionLast);
  }
  BoxPlan audio = moov->children[2];
  ASSERT_EQ(audio.type, "trak");
  for (int i = 0; i < c.extraAudio; ++i) moov->children.push_back(audio);
  ASSERT_GT(moov->size(), 2 * kMiB);

  SparseFile out;
  out.add(*findBox(boxes, "ftyp"));
  BoxPlan mdat = leaf("mdat", {}, c.moovLast ? 5 * 1024 * kMiB : 16 * kMiB);
  mdat.largeSize = c.moovLast;
  out.add(c.moovLast ? mdat : *moov);
  out.add(c.moovLast ? *moov : mdat);
  PieceFile file = out.file();
  MediaInfo info = analyzeMedia(file, 0);

  ASSERT_TRUE(info.recognised);
  EXPECT_FALSE(info.truncated);
  EXPECT_NEAR(info.duration, 1.0, 0.001);
  ASSERT_EQ(info.streams.size(), 2u + c.extraAudio);
  EXPECT_EQ(info.streams[0].codec, "H.264");
  EXPECT_NEAR(info.streams[0].frameRate, 25.0, 0.001);
  for (size_t i = 1; i < info.streams.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(info.streams[i].codec, "AAC LC");
    EXPECT_EQ(info.streams[i].sampleRate, 44100u);
  }
  EXPECT_LE(file.total(), kHeaderReads);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Mp4Film,
    ::testing::Values(FilmCase{"hourLongThreeMegabytes", 1, 100000, false, false},
                      FilmCase{"sixTracksTwentyMegabytesAfter5GiB", 4, 250000, true, false},
                      FilmCase{"descriptionAfterTheTables", 1, 300000, false, true}),
    [](const ::testing::TestParamInfo<FilmCase>& p) { return std::string(p.param.name); });

// iTunes metadata with a cover of `pictureBytes` (its first bytes `magic`,
// the rest zeros) between a title and a track number.
BoxPlan coverUserData(uint32_t typeCode, const Bytes& magic, uint64_t pictureBytes) {
  auto data = [](uint32_t code, const Bytes& value, uint64_t zeros = 0) {
    return leaf("data", cat({be(code, 4), be(0, 4), value}), zeros);
  };
  BoxPlan ilst = node("ilst", {
      node("\xa9nam", {data(1, text("Cover test"))}),
      node("covr", {data(typeCode, magic, pictureBytes - magic.size())}),
      node("trkn", {data(0, cat({be(0, 2), be(3, 2), be(12, 2), be(0, 2)}))}),
  });
  BoxPlan hdlr = leaf("hdlr", cat({be(0, 8), text("mdirappl"), be(0, 9)}));
  return node("udta", {node("meta", {hdlr, ilst}, be(0, 4))});
}

struct CoverCase {
  const char* name;
  uint32_t typeCode;
  Bytes magic;
  uint64_t pictureBytes;
  bool moovLast;
  const char* type;
};

class Mp4Cover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(Mp4Cover, MeasuredNotRead) {
  const CoverCase& c = GetParam();
  auto boxes = fixture("m4a-aac.m4a");
  BoxPlan* moov = findBox(boxes, "moov");
  ASSERT_NE(moov, nullptr);
  moov->children.push_back(coverUserData(c.typeCode, c.magic, c.pictureBytes));
  SparseFile out;
  out.add(*findBox(boxes, "ftyp"));
  if (!c.moovLast) out.add(*moov);
  out.add(*findBox(boxes, "mdat"));
  if (c.moovLast) out.add(*moov);
  PieceFile file = out.file();
  MediaInfo info = analyzeMedia(file, 0);

  ASSERT_TRUE(info.recognised);
  EXPECT_FALSE(info.truncated);
  EXPECT_EQ(info.cover.type, c.type);
  EXPECT_EQ(info.cover.bytes, c.pictureBytes);
  ASSERT_EQ(info.streams.size(), 1u);
  auto tags = reportTags(info);
  std::vector<std::pair<std::string, std::string>> expected{{"title", "Cover test"}, {"track", "3/12"}};
  EXPECT_EQ(tags, expected);
  EXPECT_LE(file.total(), kHeaderReads);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Mp4Cover,
    ::testing::Values(CoverCase{"jpegAtTheEnd", 13, {0xFF, 0xD8, 0xFF, 0xE0}, 8 * kMiB, true, "JPEG"},
                      CoverCase{"pngFirst", 14, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 3 * kMiB, false, "PNG"},
                      CoverCase{"typeCodeOnly", 13, {0, 0, 0, 0}, 5 * kMiB, true, "JPEG"},
                      CoverCase{"unknownPicture", 0, {1, 2, 3, 4}, 2 * kMiB, false, "image"}),
    [](const ::testing::TestParamInfo<CoverCase>& p) { return std::string(p.param.name); });

// "Ends early" only when the file is shorter than a box it holds declares.
TEST(Mp4EndsEarly, OnlyWhenTheFileIsShorterThanItsBoxes) {
  enum class Tail { None, Zeros, Garbage };
  const struct {
    const char* name;
    bool moovLast;
    uint64_t cutFromEnd;   // bytes missing at the end
    Tail tail;             // what follows the last box
    bool lastSizeZero;
    bool truncated;
  } cases[] = {
      {"intact", true, 0, Tail::None, false, false},
      {"cutInsideTheCover", true, 4 * kMiB, Tail::None, false, true},
      {"cutInsideMdat", false, 1000, Tail::None, false, true},
      {"zeroPaddingAfterTheLastBox", true, 0, Tail::Zeros, false, false},
      {"garbageAfterTheLastBox", true, 0, Tail::Garbage, false, false},
      {"lastBoxToTheEnd", false, 0, Tail::None, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto boxes = fixture("m4a-aac.m4a");
    BoxPlan* moov = findBox(boxes, "moov");
    ASSERT_NE(moov, nullptr);
    moov->children.push_back(coverUserData(13, {0xFF, 0xD8, 0xFF}, 6 * kMiB));
    BoxPlan mdat = *findBox(boxes, "mdat");
    mdat.zeros = 2 * kMiB;
    SparseFile out;
    out.add(*findBox(boxes, "ftyp"));
    out.add(c.moovLast ? mdat : *moov);
    uint64_t lastAt = out.size();
    out.add(c.moovLast ? *moov : mdat);
    if (c.tail == Tail::Zeros) out.addZeros(3000);
    if (c.tail == Tail::Garbage) out.addBytes(Bytes(40, 0xFF));
    if (c.lastSizeZero) {
      SparseFile redo;
      redo.add(*findBox(boxes, "ftyp"));
      redo.add(*moov);
      redo.addBytes(cat({be(0, 4), text("mdat")}));
      redo.addZeros(out.size() - lastAt - 8);
      out = redo;
    }
    PieceFile file = out.cutTo(out.size() - c.cutFromEnd);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_EQ(info.streams.size(), 1u);
    EXPECT_LE(file.total(), kHeaderReads);
  }
}

// Chunk offsets met before the time table are read whatever the codec; an
// AAC track whose first chunk opens with bytes that look like an MPEG audio
// frame header keeps its name and channels.
TEST(Mp4Track, FirstChunkTakenForAFrameOnlyForMpegAudio) {
  auto boxes = fixture("m4a-aac.m4a");
  MemoryFile plain(readFile(mediaDir() + "/m4a-aac.m4a"));
  MediaInfo before = analyzeMedia(plain, 0);
  ASSERT_EQ(before.streams.size(), 1u);

  BoxPlan* stbl = findBox(boxes, "moov/trak/mdia/minf/stbl");
  ASSERT_NE(stbl, nullptr);
  auto& kids = stbl->children;
  auto stco = std::find_if(kids.begin(), kids.end(), [](const BoxPlan& b) { return b.type == "stco"; });
  ASSERT_NE(stco, kids.end());
  BoxPlan offsets = *stco;
  kids.erase(stco);
  kids.insert(kids.begin() + 1, offsets);  // right after stsd
  // The first chunk's offset, and an MPEG-1 Layer III stereo header there.
  const Bytes& o = offsets.payload;
  uint64_t first = uint64_t(o[8]) << 24 | uint64_t(o[9]) << 16 | uint64_t(o[10]) << 8 | o[11];
  SparseFile out;
  uint64_t at = 0;
  for (auto& box : boxes) {
    if (box.type == "mdat") {
      ASSERT_GE(first, at + 8);
      ASSERT_LE(first - at - 8 + 4, box.payload.size());
      Bytes header = {0xFF, 0xFB, 0x90, 0x64};
      std::copy(header.begin(), header.end(), box.payload.begin() + static_cast<std::ptrdiff_t>(first - at - 8));
    }
    at += box.size();
    out.add(box);
  }
  PieceFile file = out.file();
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_EQ(info.streams.size(), 1u);
  EXPECT_EQ(info.streams[0].codec, before.streams[0].codec);
  EXPECT_EQ(info.streams[0].channels, before.streams[0].channels);
}

}  // namespace
}  // namespace qrn::test
