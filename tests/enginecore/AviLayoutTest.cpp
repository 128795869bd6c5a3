// AVI layouts the small fixtures cannot show: large JUNK before or after the
// header list, INFO tags after the index, OpenDML files of gigabytes in
// several RIFFs, files cut short.
#include <gtest/gtest.h>

#include <utility>

#include "PieceFile.h"
#include "RiffBuilder.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

using TagList = std::vector<std::pair<std::string, std::string>>;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;
constexpr uint64_t kMostBytes = 64 * 1024;

std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

Chunk avih(uint32_t firstRiffFrames) {
  // 40 ms a frame, the frames of the first RIFF, two streams, 320x240.
  return plain("avih", cat({le32(40000), le32(0), le32(0), le32(0x10), le32(firstRiffFrames), le32(0),
                               le32(2), le32(0), le32(320), le32(240), zeros(16)}));
}

std::vector<uint8_t> strh(const std::string& type, const std::string& handler, uint32_t scale, uint32_t rate,
                          uint32_t length) {
  return cat({text(type), handler.empty() ? zeros(4) : text(handler), le32(0), le32(0), le32(0), le32(scale), le32(rate), le32(0),
                 le32(length), le32(0), le32(0), le32(0), zeros(8)});
}

// 25 fps MPEG-4 video, 320x240, `frames` long.
Chunk videoStream(uint32_t frames) {
  auto bitmap = cat({le32(40), le32(320), le32(240), le16(1), le16(24), text("XVID"), zeros(20)});
  return list("strl", {plain("strh", strh("vids", "XVID", 1, 25, frames)), plain("strf", bitmap),
                       plain("strn", cat({text("Main video"), {0}}))});
}

// 8 kHz mono PCM, `seconds` long.
Chunk audioStream(uint32_t seconds) {
  return list("strl", {plain("strh", strh("auds", "", 1, 8000, seconds * 8000)),
                       plain("strf", pcmFormat(1, 8000, 16))});
}

Chunk hdrl(uint32_t firstRiffFrames, uint32_t streamFrames, uint32_t odmlFrames = 0) {
  std::vector<Chunk> children = {avih(firstRiffFrames), videoStream(streamFrames), audioStream(streamFrames / 25)};
  if (odmlFrames) children.push_back(list("odml", {plain("dmlh", cat({le32(odmlFrames), zeros(244)}))}));
  return list("hdrl", children);
}

Chunk movi(uint64_t bytes) { return list("movi", {plain("00dc", {}, bytes)}); }
Chunk idx1() { return plain("idx1", {}, 16 * 1024); }
Chunk junk(uint64_t bytes) { return plain("JUNK", {}, bytes); }
Chunk riff(const std::string& form, std::vector<Chunk> children) { return list(form, std::move(children), "RIFF"); }

struct AviCase {
  const char* name;
  std::vector<Chunk> chunks;
  uint64_t cut;        // file size; 0 = the whole layout
  double duration;
  bool truncated;
  TagList tags;
};

std::vector<AviCase> aviCases() {
  // 10 minutes at 25 fps.
  const uint32_t frames = 15000;
  const double seconds = 600;
  return {
      {"junk2MiBBeforeHdrl", {riff("AVI ", {junk(2 * kMiB), hdrl(frames, frames), movi(50 * kMiB), idx1()})}, 0,
       seconds, false, {}},
      {"junk2MiBAfterHdrl", {riff("AVI ", {hdrl(frames, frames), junk(2 * kMiB), movi(50 * kMiB), idx1()})}, 0,
       seconds, false, {}},
      {"infoAfterTheIndex",
       {riff("AVI ", {hdrl(frames, frames), movi(500 * kMiB), idx1(),
                      infoList({{"INAM", "Holiday"}, {"IART", "Camera"}})})},
       0, seconds, false, {{"title", "Holiday"}, {"artist", "Camera"}}},
      // OpenDML: the first RIFF counts its own frames in avih and strh; dmlh
      // counts them all.
      {"openDmlThreeRiffs",
       {riff("AVI ", {hdrl(5000, 5000, frames), movi(kGiB - 64 * 1024)}), riff("AVIX", {movi(kGiB)}),
        riff("AVIX", {movi(kGiB)})},
       0, seconds, false, {}},
      {"openDmlLastRiffCut",
       {riff("AVI ", {hdrl(5000, 5000, frames), movi(kGiB - 64 * 1024)}), riff("AVIX", {movi(kGiB)}),
        riff("AVIX", {movi(kGiB)})},
       2 * kGiB + kMiB, seconds, true, {}},
      {"cutInsideMovi", {riff("AVI ", {hdrl(frames, frames), movi(50 * kMiB), idx1()})}, 20 * kMiB, seconds, true, {}},
  };
}

void PrintTo(const AviCase& c, std::ostream* os) { *os << c.name; }

class AviLayout : public ::testing::TestWithParam<AviCase> {};

TEST_P(AviLayout, StreamsDurationAndTagsFromTheWholeFile) {
  const AviCase& c = GetParam();
  Layout l = layOut(c.chunks);
  PieceFile file(l.pieces, c.cut ? c.cut : l.size);
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "AVI");
  EXPECT_LE(file.total(), kMostBytes);
  EXPECT_EQ(info.truncated, c.truncated);
  EXPECT_NEAR(info.duration, c.duration, 1e-6);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, "MPEG-4 Visual");
  EXPECT_EQ(info.streams[0].width, 320u);
  EXPECT_EQ(info.streams[0].title, "Main video");
  EXPECT_NEAR(info.streams[0].frameRate, 25.0, 1e-9);
  EXPECT_EQ(info.streams[1].codec, "PCM");
  EXPECT_EQ(info.streams[1].sampleRate, 8000u);
  EXPECT_EQ(info.tags, c.tags);
}

INSTANTIATE_TEST_SUITE_P(Chunks, AviLayout, ::testing::ValuesIn(aviCases()),
                         [](const ::testing::TestParamInfo<AviCase>& p) { return std::string(p.param.name); });

TEST(AviLayout, HeaderListCutGivesWhatItHolds) {
  Layout l = layOut({riff("AVI ", {hdrl(250, 250), movi(kMiB)})});
  // Inside the audio stream list: the video stream is whole.
  uint64_t cut = 12 + 12 + 64 + 12 + 64 + 48 + 20 + 12 + 20;
  PieceFile file(l.pieces, cut);
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_TRUE(info.truncated);
  ASSERT_GE(info.streams.size(), 1u);
  EXPECT_EQ(info.streams[0].width, 320u);
  EXPECT_NEAR(info.duration, 10.0, 1e-9);
}

}  // namespace
}  // namespace qrn::test
