// Sun AU: headers built in memory for every encoding class, unknown and
// damaged sizes, and the annotation's lines as tags.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "PieceFile.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

// The data size value for a size that is not known, as in the streamed case below, where the
// stream runs to the end of the file.
constexpr uint32_t kUnknown = 0xFFFFFFFF;

Bytes auHeader(uint32_t dataOffset, uint32_t dataSize, uint32_t encoding, uint32_t rate, uint32_t channels,
               const std::string& annotation = std::string(4, '\0')) {
  // Magic, then data offset, data size, encoding, rate and channels as big-endian words, then the
  // annotation as given. The offset is not checked against the header length, which lets cases
  // point it inside the header or past the file.
  Bytes out;
  putText(out, ".snd");
  for (uint32_t v : {dataOffset, dataSize, encoding, rate, channels}) putBe(out, v, 4);
  putText(out, annotation);
  return out;
}

// A whole file: header, annotation and `bytes` of data.
Bytes au(uint32_t encoding, uint32_t rate, uint32_t channels, uint32_t bytes, const std::string& annotation = "") {
  std::string text = annotation;
  // Rounds up past the length to a multiple of 8, so at least one zero ends the text: 0 characters
  // give 8 bytes, and 8 give 16.
  text.resize((text.size() + 8) / 8 * 8, '\0');  // zero-terminated, 8-byte aligned
  // The data starts right after the 24-byte header and the padded annotation.
  Bytes out = auHeader(uint32_t(24 + text.size()), bytes, encoding, rate, channels, text);
  out.resize(out.size() + bytes, 0);
  return out;
}

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  uint64_t size;        // 0: the end of the last piece
  const char* codec;    // empty: no stream
  uint32_t bitDepth;
  double duration;      // negative: unknown
  bool truncated;
};

TEST(Au, HeaderLayouts) {
  // Encoding 3 is 16-bit PCM. At 48 kHz stereo that is 4 bytes per frame, so 5 GiB of data lasts 5
  // GiB / 4 / 48000 s.
  Bytes streamed = auHeader(32, kUnknown, 3, 48000, 2, std::string(8, '\0'));
  const uint64_t k5GiB = 5ull << 30;
  // 8000 bytes of 8-bit stereo is 4000 frames, 0.5 s, and 4000 bytes of 4-bit G.721 is 8000
  // samples, 1 s. A declared 16000 bytes with only 8000 present gives 0.5 s and a truncated file.
  const Case cases[] = {
      {"mu-law", {{0, au(1, 8000, 1, 8000)}}, 0, "mu-law", 0, 1.0, false},
      {"8-bit PCM", {{0, au(2, 8000, 2, 8000)}}, 0, "PCM", 8, 0.5, false},
      {"24-bit PCM", {{0, au(4, 8000, 1, 24000)}}, 0, "PCM", 24, 1.0, false},
      {"64-bit float", {{0, au(7, 8000, 1, 32000)}}, 0, "PCM float", 64, 0.5, false},
      // G.721 codes 4 bits per sample, G.723 3 or 5.
      {"G.721 ADPCM", {{0, au(23, 8000, 1, 4000)}}, 0, "G.726 ADPCM", 0, 1.0, false},
      {"G.723 5-bit", {{0, au(26, 8000, 1, 5000)}}, 0, "G.726 ADPCM", 0, 1.0, false},
      {"A-law", {{0, au(27, 8000, 1, 8000)}}, 0, "A-law", 0, 1.0, false},
      {"unknown encoding", {{0, au(99, 8000, 1, 8000)}}, 0, "AU encoding 99", 0, -1, false},
      {"unknown size: to the end of 5 GiB", {{0, streamed}}, 32 + k5GiB, "PCM", 16, k5GiB / 4 / 48000.0, false},
      {"size beyond the file", {{0, auHeader(24, 16000, 3, 8000, 1)}}, 24 + 8000, "PCM", 16, 0.5, true},
      {"data offset beyond the file", {{0, auHeader(1u << 31, 16000, 3, 8000, 1)}}, 0, "PCM", 16, -1, true},
      {"no channels", {{0, au(3, 8000, 0, 16000)}}, 0, "PCM", 16, -1, false},
      {"no rate", {{0, au(3, 0, 1, 16000)}}, 0, "PCM", 16, -1, false},
      {"highest rate and channels", {{0, au(7, 0xFFFFFFFF, 0xFFFFFFFF, 64)}}, 0, "PCM float", 64,
       64.0 * 8 / (64.0 * 0xFFFFFFFF * 0xFFFFFFFF), false},
      // An offset inside the header: nothing to describe.
      {"data offset inside the header", {{0, auHeader(8, 100, 3, 8000, 1)}}, 200, "", 0, -1, false},
      {"header cut", {{0, Bytes{'.', 's', 'n', 'd', 0, 0, 0, 24, 0}}}, 0, "", 0, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A size of 0 in a case means the file ends with its last piece.
    uint64_t size = c.size ? c.size : c.pieces.back().offset + c.pieces.back().bytes.size();
    PieceFile file(c.pieces, size);
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.container, "AU");
    EXPECT_EQ(info.truncated, c.truncated);
    // The read cap holds even for the 5 GiB file.
    EXPECT_LE(file.total(), 16u << 10);
    if (!*c.codec) {
      EXPECT_TRUE(info.streams.empty());
      continue;
    }
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_EQ(info.streams[0].bitDepth, c.bitDepth);
    // The tolerance is relative to the expected duration, which ranges from a tiny fraction of a
    // second to hours.
    if (c.duration < 0)
      EXPECT_LT(info.duration, 0);
    else
      EXPECT_NEAR(info.duration, c.duration, c.duration * 1e-9);
  }
}

// Keys are lowercased and values keep any further '='. A line without a key becomes a comment,
// bytes that are not UTF-8 are taken as Latin-1, and nothing past the first zero is read.
TEST(Au, AnnotationLinesAsTags) {
  const struct {
    const char* name;
    std::string annotation;
    std::vector<std::pair<std::string, std::string>> tags;  // in order
  } cases[] = {
      {"key=value lines", "Title=Sine\nArtist=Caf\xC3\xA9\nalbum=X=Y", {{"title", "Sine"}, {"artist", "Caf\xC3\xA9"},
                                                                        {"album", "X=Y"}}},
      {"free text is a comment", "Processed by a tool", {{"comment", "Processed by a tool"}}},
      {"Latin-1 value", "title=Caf\xE9", {{"title", "Caf\xC3\xA9"}}},
      {"empty lines and an empty key", "\n\n=odd\ngenre=Pop\n", {{"comment", "=odd"}, {"genre", "Pop"}}},
      {"text after the zero is not read", std::string("title=A\0artist=B", 16), {{"title", "A"}}},
      {"no annotation", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 800 bytes of mu-law at 8000 Hz is 0.1 s whatever the annotation's length, so the data offset
    // that au derives must be honoured.
    MemoryFile file(au(1, 8000, 1, 800, c.annotation));
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.tags, c.tags);
    EXPECT_NEAR(info.duration, 0.1, 1e-9);
  }
}

// An annotation beyond the read cap: the line cut by the cap is left out.
TEST(Au, LongAnnotationIsReadOnlyInPart) {
  std::string annotation = "title=First\n";
  // Lines of a key, a number and 50 v's are added until the text reaches 100000 bytes, far beyond
  // the read cap.
  for (int i = 0; annotation.size() < 100000; ++i) annotation += "key" + std::to_string(i) + "=" + std::string(50, 'v') + "\n";
  Bytes file = au(1, 8000, 1, 8000, annotation);
  PieceFile piece({{0, file}}, file.size());
  MediaInfo info = analyzeMedia(piece, 0);
  ASSERT_FALSE(info.tags.empty());
  EXPECT_EQ(info.tags.front(), (std::pair<std::string, std::string>("title", "First")));
  // A line cut by the cap would leave a value shorter than 50, so any shorter value means the cut
  // line was kept.
  for (const auto& [k, v] : info.tags) EXPECT_TRUE(k == "title" || v.size() == 50) << k;
  // The duration comes from the header's data size, not from reading the data.
  EXPECT_NEAR(info.duration, 1.0, 1e-9);
  EXPECT_LE(piece.total(), 16u << 10);
}

}  // namespace
}  // namespace qrn::test
