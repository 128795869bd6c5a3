// MP4 layouts the fixtures cannot show cheaply: moov behind a huge mdat
// (found by positioned reads), 64-bit and to-the-end box sizes, and damaged
// counts inside the moov.
#include <gtest/gtest.h>

#include <cstring>

#include "MediaFiles.h"
#include "PieceFile.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::vector<uint8_t> be(uint64_t v, int bytes) {
  std::vector<uint8_t> out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// A top-level box of the fixture, header included (32-bit sizes only).
std::vector<uint8_t> topBox(const std::vector<uint8_t>& file, const char* type) {
  for (size_t at = 0; file.size() - at >= 8;) {
    size_t size = (size_t(file[at]) << 24) | (size_t(file[at + 1]) << 16) | (size_t(file[at + 2]) << 8) | file[at + 3];
    if (size < 8 || size > file.size() - at) break;
    if (std::memcmp(&file[at + 4], type, 4) == 0) return {file.begin() + at, file.begin() + at + size};
    at += size;
  }
  return {};
}

// The same box with its size field replaced by 0 ("to the end").
std::vector<uint8_t> sizeZero(std::vector<uint8_t> box) {
  std::fill(box.begin(), box.begin() + 4, 0);
  return box;
}

std::vector<uint8_t> header(uint64_t size, const char* type, bool large) {
  std::vector<uint8_t> h = be(large ? 1 : size, 4);
  h.insert(h.end(), type, type + 4);
  if (large) {
    auto s = be(size, 8);
    h.insert(h.end(), s.begin(), s.end());
  }
  return h;
}

struct Layout {
  const char* name;
  uint64_t mdatSize;   // whole box
  bool largeMdat;      // 64-bit size
  bool moovFirst;
  bool lastSizeZero;   // the last box says "to the end"
};

class Mp4Layout : public ::testing::TestWithParam<Layout> {};

TEST_P(Mp4Layout, FindsTheMovieWithinTheReadBudget) {
  const Layout& c = GetParam();
  auto fixture = readFile(mediaDir() + "/mp4-h264-aac-faststart.mp4");
  auto ftyp = topBox(fixture, "ftyp"), moov = topBox(fixture, "moov");
  ASSERT_FALSE(ftyp.empty());
  ASSERT_FALSE(moov.empty());
  std::vector<Piece> pieces{{0, ftyp}};
  uint64_t at = ftyp.size(), size;
  auto mdat = header(c.mdatSize, "mdat", c.largeMdat);
  if (c.moovFirst) {
    pieces.push_back({at, moov});
    at += moov.size();
    if (c.lastSizeZero) std::fill(mdat.begin(), mdat.begin() + 4, 0);
    pieces.push_back({at, mdat});
    size = at + c.mdatSize;
  } else {
    pieces.push_back({at, mdat});
    at += c.mdatSize;
    pieces.push_back({at, c.lastSizeZero ? sizeZero(moov) : moov});
    size = at + moov.size();
  }
  PieceFile file(std::move(pieces), size);
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_LE(file.total(), kReadBudget);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "MP4");
  EXPECT_NEAR(info.duration, 1.0, 0.001);
  EXPECT_FALSE(info.truncated);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, "H.264");
  EXPECT_EQ(info.streams[0].width, 160u);
  EXPECT_NEAR(info.streams[0].frameRate, 25.0, 0.001);
  EXPECT_EQ(info.streams[1].codec, "AAC LC");
  EXPECT_EQ(info.streams[1].sampleRate, 44100u);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Mp4Layout,
    ::testing::Values(Layout{"moovAfter100MiBMdat", 100 * kMiB, false, false, false},
                      Layout{"moovAfter5GiBMdatWith64BitSize", 5 * 1024 * kMiB, true, false, false},
                      Layout{"moovLastWithSizeZero", 300 * kMiB, false, false, true},
                      Layout{"moovFirstMdatToTheEnd", 2 * 1024 * kMiB, false, true, true},
                      Layout{"moovFirstLargeMdat", 3 * 1024 * kMiB, true, true, false}),
    [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

// A fragmented movie's length comes from its last fragment, which in a large
// file only the tail window holds.
TEST(Mp4Fragments, LengthFromTheLastFragmentOfALargeFile) {
  auto bytes = readFile(mediaDir() + "/mp4-fragmented-h264-aac.mp4");
  MemoryFile small(bytes);
  MediaInfo expected = analyzeMedia(small, 0);
  ASSERT_GT(expected.duration, 1.0);
  const uint64_t size = 2 * 1024 * kMiB;
  size_t half = bytes.size() / 2;
  std::vector<uint8_t> front(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(half));
  std::vector<uint8_t> back(bytes.begin() + static_cast<std::ptrdiff_t>(half), bytes.end());
  PieceFile file({{0, front}, {size - back.size(), back}}, size);
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_LE(file.total(), kReadBudget);
  ASSERT_TRUE(info.recognised);
  EXPECT_NEAR(info.duration, expected.duration, 1e-9);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_NEAR(info.streams[0].frameRate, 25.0, 0.001);
}

// Overwrites the 32-bit field at `skip` bytes after each box of this type.
void patchBoxes(std::vector<uint8_t>& file, const char* type, size_t skip, uint32_t value) {
  for (size_t at = 4; at + 4 + skip + 4 <= file.size(); ++at) {
    if (std::memcmp(&file[at], type, 4) != 0) continue;
    auto v = be(value, 4);
    std::copy(v.begin(), v.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 4 + skip));
  }
}

struct Damage {
  const char* box;
  size_t field;      // offset after the type
  uint32_t value;
};

// Counts and sizes that point past the data are ignored, and the rest of the
// movie still reads.
TEST(Mp4Damage, CountsAndSizesPastTheDataKeepTheOtherTracks) {
  const Damage cases[] = {
      {"stts", 4, 0xFFFFFFFF}, {"stsd", 4, 0xFFFFFFFF}, {"esds", 0, 0xFFFFFFFF},
      {"avcC", 0, 0x7FFFFFFF}, {"tkhd", 0, 0x01000000}, {"mdhd", 0, 0x01000000},
  };
  auto original = readFile(mediaDir() + "/mp4-h264-aac-faststart.mp4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto bytes = original;
    patchBoxes(bytes, c.box, c.field, c.value);
    MemoryFile file(std::move(bytes));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_EQ(info.streams.size(), 2u);
    EXPECT_NEAR(info.duration, 1.0, 0.001);
  }
}

TEST(Mp4Damage, MoovCutShortGivesPartialStreams) {
  MemoryFile file(readFile(mediaDir() + "/truncated-moov.mp4"));
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_TRUE(info.truncated);
  EXPECT_FALSE(info.streams.empty());
}

}  // namespace
}  // namespace qrn::test
