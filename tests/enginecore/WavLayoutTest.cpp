// WAV, RF64 and BW64 layouts the small fixtures cannot show: large chunks
// before the data, tags after gigabytes of data, 64-bit sizes in ds64,
// sizes left unknown by streaming writers, files cut short; and the order in
// which the id3, LIST INFO and bext tags are taken.
#include <gtest/gtest.h>

#include <utility>

#include "MediaFiles.h"
#include "PieceFile.h"
#include "RiffBuilder.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

using TagList = std::vector<std::pair<std::string, std::string>>;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;
// 8 kHz mono 16-bit PCM: bytes per second.
constexpr uint64_t kByteRate = 16000;
// Bytes a layout case may read: the headers and small bodies it needs.
constexpr uint64_t kMostBytes = 64 * 1024;

Chunk fmt() { return plain("fmt ", pcmFormat(1, 8000, 16)); }
Chunk data(uint64_t bytes) { return plain("data", {}, bytes); }
Chunk junk(const std::string& id, uint64_t bytes) { return plain(id, {}, bytes); }
Chunk withSize(Chunk c, uint32_t field) {
  c.sizeField = field;
  return c;
}
Chunk unpadded(Chunk c) {
  c.pad = false;
  return c;
}
Chunk wave(std::vector<Chunk> children) { return list("WAVE", std::move(children), "RIFF"); }

// An RF64 (or BW64) file: ds64 first with the RIFF size, the data size and
// a table of other chunks' sizes, every 32-bit size that does not fit set to
// all ones.
Chunk rf64(std::vector<Chunk> children, uint64_t dataSize, const TagList& table = {},
           const std::string& id = "RF64") {
  std::vector<uint8_t> entries;
  for (const auto& [chunk, size] : table) entries = cat({entries, text(chunk), le64(std::stoull(size))});
  auto ds64Body = [&](uint64_t riffSize) {
    return cat({le64(riffSize), le64(dataSize), le64(dataSize / 2), le32(uint32_t(table.size())), entries});
  };
  children.insert(children.begin(), plain("ds64", ds64Body(0)));
  Chunk riff = list("WAVE", std::move(children), id);
  riff.sizeField = 0xFFFFFFFF;
  riff.children[0].body = ds64Body(bodySize(riff));
  return riff;
}

// A bext body: description, originator, reference, date, time, then the
// rest of the fixed part.
std::vector<uint8_t> bext(const std::string& description, const std::string& originator, const std::string& date,
                          const std::string& time) {
  auto field = [](const std::string& s, size_t width) {
    std::vector<uint8_t> f(width, 0);
    std::copy(s.begin(), s.end(), f.begin());
    return f;
  };
  return cat({field(description, 256), field(originator, 32), field("REF", 32), field(date, 10),
                 field(time, 8), std::vector<uint8_t>(264, 0)});
}

// The layout as a file, cut to `cut` bytes (0: whole) and `trailer` after.
PieceFile fileOf(const std::vector<Chunk>& chunks, uint64_t cut = 0, std::vector<uint8_t> trailer = {}) {
  Layout l = layOut(chunks);
  if (!trailer.empty()) {
    l.pieces.push_back({l.size, trailer});
    l.size += trailer.size();
  }
  return PieceFile(l.pieces, cut ? cut : l.size);
}

struct WavCase {
  const char* name;
  std::vector<Chunk> chunks;
  uint64_t cut;                   // file size; 0 = the whole layout
  std::vector<uint8_t> trailer;   // bytes after the last chunk
  double duration;                // seconds; negative = none
  bool truncated;
  TagList tags;
};

std::vector<WavCase> wavCases() {
  const std::vector<uint8_t> id3v1 = cat({text("TAGTitle in ID3v1"), std::vector<uint8_t>(111, ' ')});
  return {
      {"junk2MiBBeforeFmt", {wave({junk("JUNK", 2 * kMiB), fmt(), data(10 * kByteRate)})}, 0, {}, 10, false, {}},
      {"list1MiBBeforeData",
       {wave({fmt(), list("adtl", {plain("labl", cat({le32(1), text("cue")}), kMiB)}), data(10 * kByteRate)})},
       0, {}, 10, false, {}},
      {"bext1MiBBeforeData",
       {wave({plain("bext", bext("Take 3", "Desk", "2024-05-01", "12:34:56"), kMiB), fmt(), data(10 * kByteRate)})},
       0, {}, 10, false,
       {{"comment", "Take 3"}, {"originator", "Desk"}, {"date", "2024-05-01 12:34:56"}}},
      {"id3ChunkWith2MiBPadding",
       {wave({fmt(), plain("id3 ", id3v23({{"TIT2", "From the id3 chunk"}}, 2 * kMiB), 2 * kMiB),
              data(10 * kByteRate)})},
       0, {}, 10, false, {{"title", "From the id3 chunk"}}},
      {"oddPadAndFillerChunks",
       {wave({fmt(), junk("PAD ", kMiB + 1), plain("FLLR", {1, 2, 3}), data(10 * kByteRate)})}, 0, {}, 10, false, {}},
      {"infoAfter3GiBData",
       {wave({fmt(), data(3 * kGiB), infoList({{"INAM", "Appended"}, {"IART", "Tag editor"}})})}, 0, {},
       3.0 * kGiB / kByteRate, false, {{"title", "Appended"}, {"artist", "Tag editor"}}},
      {"oddChunkWithoutItsPadByte",
       {wave({fmt(), unpadded(plain("note", {'a', 'b', 'c'})), data(10 * kByteRate)})}, 0, {}, 10, false, {}},
      {"riffSizeLeavesOutAppendedChunks",
       {withSize(wave({fmt(), data(10 * kByteRate), infoList({{"INAM", "Outside"}})}), 4 + 24)}, 0, {}, 10, false,
       {{"title", "Outside"}}},
      {"streamedUnknownSizes",
       {withSize(wave({fmt(), withSize(data(10 * kByteRate), 0xFFFFFFFF)}), 0xFFFFFFFF)}, 0, {}, 10, false, {}},
      {"id3v1AfterTheRiff", {wave({fmt(), data(10 * kByteRate)})}, 0, id3v1, 10, false, {}},
      {"zerosAfterTheRiff", {wave({fmt(), data(10 * kByteRate)})}, 0, std::vector<uint8_t>(5000, 0), 10, false, {}},
      {"rf64DataBeyond4GiB",
       {rf64({fmt(), withSize(data(5 * kGiB), 0xFFFFFFFF), infoList({{"INAM", "Long take"}})}, 5 * kGiB)}, 0, {},
       5.0 * kGiB / kByteRate, false, {{"title", "Long take"}}},
      {"bw64DataBeyond4GiB", {rf64({fmt(), withSize(data(5 * kGiB), 0xFFFFFFFF)}, 5 * kGiB, {}, "BW64")}, 0, {},
       5.0 * kGiB / kByteRate, false, {}},
      {"rf64JunkSizeInTheTable",
       {rf64({fmt(), withSize(junk("JUNK", 6 * kGiB), 0xFFFFFFFF), data(10 * kByteRate)}, 10 * kByteRate,
             {{"JUNK", std::to_string(6 * kGiB)}})},
       0, {}, 10, false, {}},
      // Files shorter than their structure says.
      {"cutInsideData", {wave({fmt(), data(10 * kByteRate)})}, 12 + 24 + 8 + 5 * kByteRate, {}, 5, true, {}},
      {"cutInsideJunkBeforeData", {wave({fmt(), junk("JUNK", 2 * kMiB), data(10 * kByteRate)})}, kMiB, {}, -1,
       true, {}},
      {"riffDeclaresAGigabyteMore", {withSize(wave({fmt(), data(10 * kByteRate)}), uint32_t(kGiB))}, 0, {}, 10, true,
       {}},
      {"rf64CutInsideData",
       {rf64({fmt(), withSize(data(5 * kGiB), 0xFFFFFFFF)}, 5 * kGiB)}, 2 * kGiB, {},
       (2.0 * kGiB - 12 - 36 - 24 - 8) / kByteRate, true, {}},
  };
}

void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavLayout : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLayout, DurationTagsAndTruncationFromTheWholeFile) {
  const WavCase& c = GetParam();
  PieceFile file = fileOf(c.chunks, c.cut, c.trailer);
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_LE(file.total(), kMostBytes);
  EXPECT_EQ(info.truncated, c.truncated);
  if (c.duration < 0) {
    EXPECT_LT(info.duration, 0);
  } else {
    EXPECT_NEAR(info.duration, c.duration, 1e-6);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].sampleRate, 8000u);
  }
  EXPECT_EQ(info.tags, c.tags);
}

INSTANTIATE_TEST_SUITE_P(Chunks, WavLayout, ::testing::ValuesIn(wavCases()),
                         [](const ::testing::TestParamInfo<WavCase>& p) { return std::string(p.param.name); });

struct TagCase {
  const char* name;
  std::vector<Chunk> chunks;  // inside the RIFF, after fmt
  TagList tags;
};

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A cut INFO item: its size runs past the end of the list.
Chunk infoWithCutItem() {
  Chunk c = infoList({{"INAM", "Before the damage"}});
  c.children.push_back(withSize(plain("IART", text("Lost")), 0x7FFFFFFF));
  return c;
}

TEST(WavTags, Id3ChunkFirstThenInfoThenBextWhereverTheyLie) {
  const TagCase cases[] = {
      {"allThreeInReverseOrder",
       {plain("bext", bext("Bext description", "Desk", "2024-05-01", "12:34:56")),
        infoList({{"INAM", "Info title"}, {"IART", "Info artist"}, {"ICMT", "Info comment"}}), data(kByteRate),
        plain("id3 ", id3v23({{"TIT2", "Id3 title"}, {"TALB", "Id3 album"}}))},
       {{"title", "Id3 title"}, {"album", "Id3 album"}, {"artist", "Info artist"}, {"comment", "Info comment"},
        {"originator", "Desk"}, {"date", "2024-05-01 12:34:56"}}},
      {"upperCaseId3ChunkAndBextDateOnly",
       {plain("ID3 ", id3v23({{"TPE1", "Id3 artist"}})), plain("bext", bext("", "", "2001-02-03", ""))},
       {{"artist", "Id3 artist"}, {"date", "2001-02-03"}}},
      {"everyInfoItemAndItsKey",
       {infoList({{"INAM", "T"}, {"IART", "A"}, {"IPRD", "Al"}, {"IPRT", "3"}, {"ITRK", "4"}, {"ICRD", "1999"},
                  {"IGNR", "Jazz"}, {"ICMT", "C"}, {"ICMS", "Label"}, {"ICOP", "(c)"}, {"ISFT", "Lavf"},
                  {"IXYZ", "unknown item"}})},
       {{"title", "T"}, {"artist", "A"}, {"album", "Al"}, {"track", "3"}, {"date", "1999"}, {"genre", "Jazz"},
        {"comment", "C"}, {"commissioned", "Label"}, {"copyright", "(c)"}}},
      {"utf8KeptLatin1Converted",
       {infoList({{"INAM", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, {"IART", "Caf\xE9 Tr\xE8s"}})},
       {{"title", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, {"artist", "Caf\xC3\xA9 Tr\xC3\xA8s"}}},
      // The first window of the tag ends inside a large frame: the rest of
      // the tag is read up to its cap.
      {"id3TitleAfterA100KiBFrame",
       {plain("id3 ", id3v23({{"PRIV", std::string(100 * 1024, 'x')}, {"TIT2", "After the big frame"}}))},
       {{"title", "After the big frame"}}},
      {"damagedItemEndsTheList", {infoWithCutItem()}, {{"title", "Before the damage"}}},
      // 6000 three-byte characters: read in part, cut between characters.
      {"longInfoItemStaysUtf8", {infoList({{"INAM", repeat("\xE6\x97\xA5", 6000)}})},
       {{"title", repeat("\xE6\x97\xA5", 16 * 1024 / 3)}}},
      {"bextShorterThanItsFields", {plain("bext", text("Only a description"))}, {{"comment", "Only a description"}}},
      {"secondInfoListIgnored", {infoList({{"INAM", "First"}}), infoList({{"INAM", "Second"}, {"IART", "B"}})},
       {{"title", "First"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Chunk> children = {fmt()};
    children.insert(children.end(), c.chunks.begin(), c.chunks.end());
    PieceFile file = fileOf({wave(children)});
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_FALSE(info.truncated);
    EXPECT_EQ(info.tags, c.tags);
  }
}

// The tags of the ffmpeg-made fixtures as the report keeps them: the values
// ffprobe leaves as raw bytes (Latin-1) in UTF-8, the keys it does not
// compare included.
TEST(RiffFixtureTags, EveryTagWithItsKey) {
  const struct {
    const char* file;
    TagList tags;
  } cases[] = {
      {"wav-info-japanese-latin1.wav",
       {{"artist", "Tone Maker"}, {"commissioned", "Label Inc."}, {"comment", "Caf\xC3\xA9 cr\xC3\xA8me"},
        {"date", "2024"}, {"genre", "Ambient"},
        {"title", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB"},
        {"album", "Fixtures"}, {"track", "3"}}},
      {"wav-bext.wav",
       {{"comment", "Take 3, room mic"}, {"originator", "Field Recorder"}, {"date", "2024-05-01 12:34:56"}}},
      {"avi-info-tags.avi",
       {{"artist", "Camera"}, {"comment", "Caf\xC3\xA9 cr\xC3\xA8me"}, {"genre", "Home video"},
        {"title", "Holiday clip"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFile file(readFile(mediaDir() + "/" + c.file));
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.tags, c.tags);
  }
}

}  // namespace
}  // namespace qrn::test
