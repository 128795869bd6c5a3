// Wave64 layouts: GUID chunks with 64-bit sizes that count their own header,
// bodies padded to 8 bytes, data beyond 4 GiB, sizes left unknown by a
// streaming writer, LIST INFO and bext tags, files cut short.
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
constexpr uint64_t kByteRate = 4 * 48000;  // 48 kHz stereo 16-bit
constexpr uint64_t kAllOnes = ~uint64_t(0);

const std::vector<uint8_t> kWaveTail = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

std::vector<uint8_t> guid(const std::string& name) {
  if (name == "riff" || name == "list")
    return cat({text(name), {uint8_t(name == "riff" ? 0x2E : 0x2F), 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04,
                                0xC1, 0x00, 0x00}});
  return cat({text(name), kWaveTail});
}

struct W64Chunk {
  std::string name;              // "fmt ", "data", "list", ...
  std::vector<uint8_t> body;     // stored bytes
  uint64_t zeros = 0;            // zero bytes after them
  uint64_t sizeField = 0;        // written instead of the real size; 0 = real
};

struct W64Case {
  const char* name;
  std::vector<W64Chunk> chunks;
  uint64_t fileSizeField;        // 0 = real
  uint64_t cut;                  // file size; 0 = whole
  double duration;               // negative = none
  bool truncated;
  TagList tags;
};

void PrintTo(const W64Case& c, std::ostream* os) { *os << c.name; }

PieceFile fileOf(const W64Case& c) {
  std::vector<Piece> pieces;
  uint64_t at = 40;
  for (const auto& chunk : c.chunks) {
    uint64_t size = 24 + chunk.body.size() + chunk.zeros;
    pieces.push_back({at, cat({guid(chunk.name), le64(chunk.sizeField ? chunk.sizeField : size), chunk.body})});
    at += (size + 7) / 8 * 8;
  }
  pieces.insert(pieces.begin(), {0, cat({guid("riff"), le64(c.fileSizeField ? c.fileSizeField : at), guid("wave")})});
  return PieceFile(pieces, c.cut ? c.cut : at);
}

W64Chunk fmt() { return {"fmt ", pcmFormat(2, 48000, 16)}; }

std::vector<uint8_t> bextBody() {
  std::vector<uint8_t> b(602, 0);
  const std::string description = "Session 12", originator = "Recorder", date = "2023-11-30", time = "08:00:00";
  std::copy(description.begin(), description.end(), b.begin());
  std::copy(originator.begin(), originator.end(), b.begin() + 256);
  std::copy(date.begin(), date.end(), b.begin() + 320);
  std::copy(time.begin(), time.end(), b.begin() + 330);
  return b;
}

std::vector<uint8_t> infoBody() {
  auto bytes = flatten(layOut({infoList({{"INAM", "Wave64 title"}, {"IART", "Caf\xE9"}, {"ICMT", "From INFO"}})}));
  // The LIST body: everything after the RIFF-style chunk header.
  return std::vector<uint8_t>(bytes.begin() + 8, bytes.end());
}

std::vector<W64Case> cases() {
  return {
      {"plain", {fmt(), {"data", {}, 10 * kByteRate}}, 0, 0, 10, false, {}},
      {"oddFormatBodyPaddedTo8", {{"fmt ", cat({pcmFormat(2, 48000, 16), le16(0), {0}})},
                                  {"data", {}, 10 * kByteRate}}, 0, 0, 10, false, {}},
      {"tagsBeforeAndAfterTheData",
       {{"bext", bextBody()}, fmt(), {"junk", {}, 2 * kMiB}, {"data", {}, 10 * kByteRate}, {"list", {}}},
       0, 0, 10, false, {{"comment", "Session 12"}, {"originator", "Recorder"}, {"date", "2023-11-30 08:00:00"}}},
      {"listInfoBeforeBextWhereverTheyLie",
       {{"bext", bextBody()}, fmt(), {"list", text("adtl")}, {"data", {}, 10 * kByteRate}, {"list", infoBody()}},
       0, 0, 10, false,
       {{"title", "Wave64 title"}, {"artist", "Caf\xC3\xA9"}, {"comment", "From INFO"}, {"originator", "Recorder"},
        {"date", "2023-11-30 08:00:00"}}},
      {"dataBeyond4GiB", {fmt(), {"data", {}, 6 * kGiB}}, 0, 0, 6.0 * kGiB / kByteRate, false, {}},
      {"streamedSizes", {fmt(), {"data", {}, 10 * kByteRate, 0x7FFFFFFFFFFFFFFF}}, kAllOnes, 0, 10, false, {}},
      {"cutInsideData", {fmt(), {"data", {}, 10 * kByteRate}}, 0, 40 + 40 + 24 + 5 * kByteRate, 5, true, {}},
      {"headerDeclaresMore", {fmt(), {"data", {}, 10 * kByteRate}}, 3 * kGiB, 0, 10, true, {}},
      {"chunkSizeBelowItsHeader", {fmt(), {"junk", {}, 0, 8}, {"data", {}, 10 * kByteRate}}, 0, 0, -1, false, {}},
  };
}

class Wave64Layout : public ::testing::TestWithParam<W64Case> {};

TEST_P(Wave64Layout, StreamDurationAndTags) {
  const W64Case& c = GetParam();
  PieceFile file = fileOf(c);
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "Wave64");
  EXPECT_LE(file.total(), 64u * 1024);
  EXPECT_EQ(info.truncated, c.truncated);
  ASSERT_EQ(info.streams.size(), 1u);
  EXPECT_EQ(info.streams[0].codec, "PCM");
  EXPECT_EQ(info.streams[0].sampleRate, 48000u);
  EXPECT_EQ(info.streams[0].channels, 2u);
  if (c.duration < 0) EXPECT_LT(info.duration, 0);
  else EXPECT_NEAR(info.duration, c.duration, 1e-6);
  EXPECT_EQ(info.tags, c.tags);
}

INSTANTIATE_TEST_SUITE_P(Chunks, Wave64Layout, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<W64Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qrn::test
