// Fixed bounds on the entries a parser walks (chunks, streams, tracks,
// metadata blocks): a file that reaches one gets a note naming what was
// left out, and one that stays within it gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "Mp4Builder.h"
#include "RiffBuilder.h"
#include "core/Analyze.h"
#include "core/Formatter.h"

namespace qrn::test {
namespace {

PieceFile riffFile(const std::vector<Chunk>& chunks) {
  Layout l = layOut(chunks);
  return PieceFile(l.pieces, l.size);
}

// A WAV with `junk` empty chunks between fmt and data.
PieceFile wavWithJunk(size_t junk) {
  std::vector<Chunk> children = {plain("fmt ", pcmFormat(1, 8000, 16))};
  for (size_t i = 0; i < junk; ++i) children.push_back(plain("JUNK", {}));
  children.push_back(plain("data", {}, 16000));
  return riffFile({list("WAVE", children, "RIFF")});
}

// An AVI whose header list holds `streams` audio stream lists.
PieceFile aviWithStreams(size_t streams) {
  std::vector<Chunk> hdrl = {plain("avih", std::vector<uint8_t>(56, 0))};
  Bytes strh = cat({text("auds"), le32(0), le32(0), le32(0), le32(0), le32(1), le32(8000), le32(0), le32(8000)});
  strh.resize(56, 0);
  for (size_t i = 0; i < streams; ++i)
    hdrl.push_back(list("strl", {plain("strh", strh), plain("strf", pcmFormat(1, 8000, 16))}));
  return riffFile({list("AVI ", {list("hdrl", hdrl), list("movi", {})}, "RIFF")});
}

// A FLAC whose STREAMINFO is followed by `padding` empty padding blocks.
PieceFile flacWithBlocks(size_t padding) {
  Bytes info = be(4096, 2) + be(4096, 2) + be(0, 6) + be(uint64_t(8000) << 44 | uint64_t(15) << 36 | 8000, 8);
  info.resize(34, 0);
  Bytes f = text("fLaC") + Bytes{0} + be(34, 3) + info;
  for (size_t i = 0; i < padding; ++i) f = f + Bytes{uint8_t(i + 1 == padding ? 0x81 : 0x01), 0, 0, 0};
  f = f + Bytes{0xFF, 0xF8};
  return PieceFile({{0, f}}, f.size());
}

// The fixture's movie with its first track repeated to `tracks` tracks.
PieceFile mp4WithTracks(size_t tracks) {
  auto boxes = parseBoxes(readFile(mediaDir() + "/m4a-aac.m4a"));
  BoxPlan* moov = findBox(boxes, "moov");
  BoxPlan trak = *findBox(moov->children, "trak");
  for (size_t i = 1; i < tracks; ++i) moov->children.push_back(trak);
  SparseFile out;
  for (const BoxPlan& b : boxes) out.add(b);
  return out.file();
}

TEST(LeftOut, BoundsReachedAreNamed) {
  struct Case {
    const char* name;
    PieceFile within, beyond;  // at the bound, and one past it
    const char* note;
  } cases[] = {
      {"WAV chunks", wavWithJunk(1022), wavWithJunk(1023), "Note: left out: chunks after the first 1024."},
      {"AVI streams", aviWithStreams(32), aviWithStreams(33), "Note: left out: streams after the first 32."},
      {"FLAC metadata blocks", flacWithBlocks(255), flacWithBlocks(256),
       "Note: left out: metadata blocks after the first 256."},
      {"MP4 tracks", mp4WithTracks(32), mp4WithTracks(33), "Note: left out: tracks after the first 32."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo within = analyzeMedia(c.within, 0);
    ASSERT_TRUE(within.recognised);
    EXPECT_TRUE(within.leftOut.empty());
    MediaInfo beyond = analyzeMedia(c.beyond, 0);
    ASSERT_TRUE(beyond.recognised);
    std::vector<std::string> lines = formatLines(beyond);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.note), lines.end());
  }
}

}  // namespace
}  // namespace qrn::test
