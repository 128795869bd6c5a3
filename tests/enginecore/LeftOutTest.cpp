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

// A Matroska element with an eight-byte size.
Bytes ebml(const Bytes& id, const Bytes& body) { return id + Bytes{0x01} + be(body.size(), 7) + body; }

// A Matroska file of `tracks` PCM audio track entries.
PieceFile mkvWithTracks(size_t tracks) {
  Bytes entry = ebml({0xAE}, ebml({0xD7}, {1}) + ebml({0x83}, {2}) + ebml({0x86}, text("A_PCM/INT/LIT")));
  Bytes list;
  for (size_t i = 0; i < tracks; ++i) list = list + entry;
  Bytes info = ebml({0x15, 0x49, 0xA9, 0x66}, ebml({0x2A, 0xD7, 0xB1}, {0x0F, 0x42, 0x40}));
  Bytes f = ebml({0x1A, 0x45, 0xDF, 0xA3}, ebml({0x42, 0x82}, text("matroska"))) +
            ebml({0x18, 0x53, 0x80, 0x67}, info + ebml({0x16, 0x54, 0xAE, 0x6B}, list));
  return PieceFile({{0, f}}, f.size());
}

// MPEG-1 Layer III frames (128 kb/s, 44.1 kHz, 417 bytes each).
Bytes mp3Frames(int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes f(417, 0);
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90;
    out = out + f;
  }
  return out;
}

// An ID3v2.3 tag of `frames` title frames, each of `chars` letters.
Bytes id3WithFrames(size_t frames, size_t chars = 1) {
  Bytes body;
  for (size_t i = 0; i < frames; ++i) body = body + text("TIT2") + be(chars + 1, 4) + Bytes{0, 0, 0} + Bytes(chars, 'T');
  Bytes n = {uint8_t(body.size() >> 21 & 0x7F), uint8_t(body.size() >> 14 & 0x7F), uint8_t(body.size() >> 7 & 0x7F),
             uint8_t(body.size() & 0x7F)};
  return text("ID3") + Bytes{3, 0, 0} + n + body;
}

PieceFile mp3After(const Bytes& tags) {
  Bytes f = tags + mp3Frames(8);
  return PieceFile({{0, f}}, f.size());
}

Bytes repeatedTags(size_t count) {
  Bytes out;
  for (size_t i = 0; i < count; ++i) out = out + id3WithFrames(1);
  return out;
}

// A CAF of 8 kHz PCM whose info chunk holds `entries` pairs.
PieceFile cafWithInfo(size_t entries) {
  Bytes desc = text("desc") + be(32, 8) + Bytes{0x40, 0xBF, 0x40, 0, 0, 0, 0, 0} + text("lpcm") + be(2, 4) + be(2, 4) +
               be(1, 4) + be(1, 4) + be(16, 4);
  Bytes pairs = be(entries, 4);
  for (size_t i = 0; i < entries; ++i) pairs = pairs + text("key" + std::to_string(i)) + Bytes{0} + text("v") + Bytes{0};
  Bytes f = text("caff") + Bytes{0, 1, 0, 0} + desc + text("info") + be(pairs.size(), 8) + pairs + text("data") +
            be(4 + 16000, 8) + Bytes(4 + 16000, 0);
  return PieceFile({{0, f}}, f.size());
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
      {"Matroska tracks", mkvWithTracks(64), mkvWithTracks(65), "Note: left out: tracks after the first 64."},
      {"ID3v2 frames", mp3After(id3WithFrames(512)), mp3After(id3WithFrames(513)),
       "Note: left out: ID3v2 frames after the first 512."},
      {"ID3v2 text read", mp3After(id3WithFrames(16, 16383)), mp3After(id3WithFrames(17, 16383)),
       "Note: left out: ID3v2 frames after the first 256 KiB of text."},
      {"tags before MP3 frames", mp3After(repeatedTags(8)), mp3After(repeatedTags(9)),
       "Note: left out: tags at the start after the first 8."},
      {"CAF info entries", cafWithInfo(256), cafWithInfo(257), "Note: left out: info entries after the first 256."},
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
