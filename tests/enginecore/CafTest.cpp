// CAF: the desc chunk's formats, and files built in memory for the layouts
// ffmpeg does not write (data beyond 4 GiB with the packet table behind it,
// data to the end of a large file, damaged sizes, info keys).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "PieceFile.h"
#include "TestBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/caf/Description.h"

namespace qrn::test {
namespace {

uint32_t code(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
}

TEST(CafDescription, FormatsGiveCodecAndDepth) {
  const struct {
    const char* format;
    uint32_t flags, bits;
    const char* codec;
    uint32_t bitDepth;
  } cases[] = {
      {"lpcm", 0, 16, "PCM", 16},         {"lpcm", 2, 24, "PCM", 24},  // little-endian flag
      {"lpcm", 1, 32, "PCM float", 32},   {"lpcm", 3, 64, "PCM float", 64},
      {"alac", 0, 0, "ALAC", 0},          {"alac", 3, 0, "ALAC", 24},  // flags: source bit depth
      {"alac", 9, 0, "ALAC", 0},          {"aac ", 2, 0, "AAC LC", 0},  // flags: object type
      {"aac ", 5, 0, "HE-AAC", 0},        {"ulaw", 0, 8, "mu-law", 0},
      {"alaw", 0, 8, "A-law", 0},         {"ima4", 0, 0, "IMA ADPCM", 0},
      {".mp3", 0, 0, "MP3", 0},           {"opus", 0, 0, "Opus", 0},
      {"zork", 0, 0, "zork", 0},          {"\x01\x02zz", 0, 0, "..zz", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " flags " << c.flags);
    CafDescription d;
    d.sampleRate = 48000;
    d.formatId = code(c.format);
    d.formatFlags = c.flags;
    d.bitsPerChannel = c.bits;
    d.channels = 2;
    StreamInfo s = cafStream(d);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.bitDepth, c.bitDepth);
    EXPECT_EQ(s.sampleRate, 48000u);
    EXPECT_EQ(s.channels, 2u);
  }
}

Bytes cafChunk(const char* type, const Bytes& body, int64_t size) {
  Bytes out;
  putText(out, type);
  putBe(out, uint64_t(size), 8);
  return out + body;
}
Bytes cafChunk(const char* type, const Bytes& body) { return cafChunk(type, body, int64_t(body.size())); }

Bytes desc(const char* format, double rate, uint32_t bytesPerPacket, uint32_t framesPerPacket, uint32_t channels,
           uint32_t bits, uint32_t flags = 0) {
  Bytes body;
  uint64_t rateBits;
  std::memcpy(&rateBits, &rate, 8);
  putBe(body, rateBits, 8);
  putBe(body, code(format), 4);
  for (uint32_t v : {flags, bytesPerPacket, framesPerPacket, channels, bits}) putBe(body, v, 4);
  return cafChunk("desc", body);
}

Bytes pakt(int64_t packets, int64_t validFrames) {
  Bytes body;
  putBe(body, uint64_t(packets), 8);
  putBe(body, uint64_t(validFrames), 8);
  putBe(body, 0, 8);  // priming and remainder frames
  body.resize(body.size() + 16, 0x81);  // packet sizes, not read
  return cafChunk("pakt", body);
}

// The info chunk: a count, then key and value strings, each zero-terminated.
Bytes infoChunk(uint32_t count, const std::vector<std::string>& strings) {
  Bytes body;
  putBe(body, count, 4);
  for (const auto& s : strings) {
    putText(body, s);
    body.push_back(0);
  }
  return cafChunk("info", body);
}

Bytes caf(const Bytes& chunks) {
  Bytes out;
  putText(out, "caff");
  putBe(out, 1, 2);
  putBe(out, 0, 2);
  return out + chunks;
}

// 48 kHz stereo 16-bit PCM.
Bytes pcmDesc() { return desc("lpcm", 48000, 4, 1, 2, 16); }
Bytes pcmData(uint32_t frames) { return cafChunk("data", Bytes(4 + 4 * frames, 0)); }

struct FileCase {
  const char* name;
  std::vector<Piece> pieces;
  uint64_t size;             // 0: the end of the last piece
  const char* codec;         // empty: no stream
  double duration;           // negative: unknown
  bool truncated;
};

constexpr uint64_t k5GiB = 5ull << 30;

TEST(Caf, ChunkLayouts) {
  // Data of 5 GiB (edit count included) with the packet table behind it.
  Bytes alacHead = caf(desc("alac", 44100, 0, 4096, 2, 0) + cafChunk("data", Bytes(4, 0), int64_t(k5GiB)));
  uint64_t alacTail = alacHead.size() + k5GiB - 4;
  Bytes pcmHead = caf(pcmDesc() + cafChunk("data", Bytes(4, 0), -1));
  // One byte per packet of 2^32 - 1 frames at 1 Hz: the frame count does not
  // fit 64 bits.
  Bytes hugeHead = caf(desc("lpcm", 1, 1, 0xFFFFFFFF, 2, 16) + cafChunk("data", Bytes(4, 0), int64_t(k5GiB + 4)));
  const FileCase cases[] = {
      {"PCM", {{0, caf(pcmDesc() + pcmData(24000))}}, 0, "PCM", 0.5, false},
      {"ALAC: valid frames behind 5 GiB of data", {{0, alacHead}, {alacTail, pakt(11, 45000)}}, 0, "ALAC",
       45000 / 44100.0, false},
      // Streamed: data size -1 runs to the end of the file.
      {"data to the end of a 5 GiB file", {{0, pcmHead}}, pcmHead.size() + k5GiB, "PCM", k5GiB / 4 / 48000.0,
       false},
      {"data longer than the file", {{0, caf(pcmDesc() + cafChunk("data", Bytes(4 + 4 * 12000, 0), 4 + 4 * 24000))}},
       0, "PCM", 0.25, true},
      // No valid frame count: packets times frames per packet.
      {"packet count only", {{0, caf(desc("aac ", 44100, 0, 1024, 2, 0, 2) + pakt(441, 0) + pcmData(100))}}, 0,
       "AAC LC", 441 * 1024 / 44100.0, false},
      {"packet table before the data", {{0, caf(desc("alac", 44100, 0, 4096, 2, 0) + pakt(11, 44100) + pcmData(100))}},
       0, "ALAC", 1.0, false},
      // A negative size other than -1 ends the walk: the data is not seen.
      {"negative chunk size", {{0, caf(pcmDesc() + cafChunk("free", Bytes(16, 0), -2) + pcmData(24000))}}, 0, "PCM",
       -1, false},
      {"chunk longer than the file", {{0, caf(pcmDesc() + cafChunk("free", Bytes(16, 0), INT64_MAX))}}, 0, "PCM",
       -1, true},
      {"no desc", {{0, caf(pcmData(24000))}}, 0, "", -1, false},
      {"rate not a number", {{0, caf(desc("lpcm", std::numeric_limits<double>::quiet_NaN(), 4, 1, 2, 16) +
                                     pcmData(24000))}},
       0, "PCM", -1, false},
      {"rate infinite", {{0, caf(desc("lpcm", -std::numeric_limits<double>::infinity(), 4, 1, 2, 16) +
                                 pcmData(24000))}},
       0, "PCM", -1, false},
      {"frames beyond 64 bits", {{0, hugeHead}}, hugeHead.size() + k5GiB, "PCM", double(k5GiB) * 0xFFFFFFFF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t size = c.size ? c.size : c.pieces.back().offset + c.pieces.back().bytes.size();
    PieceFile file(c.pieces, size);
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.container, "CAF");
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_LE(file.total(), 64u << 10);
    if (!*c.codec) {
      EXPECT_TRUE(info.streams.empty());
      continue;
    }
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    if (c.duration < 0)
      EXPECT_LT(info.duration, 0);
    else
      EXPECT_NEAR(info.duration, c.duration, c.duration * 1e-9);
  }
}

TEST(Caf, InfoPairsAsTags) {
  const struct {
    const char* name;
    Bytes chunk;
    std::vector<std::pair<std::string, std::string>> tags;  // in order
  } cases[] = {
      {"CAF key names", infoChunk(5, {"track number", "3", "comments", "Fine", "encoding application", "Lavf",
                                      "title", "T\xC3\xA9", "approximate duration in seconds", "1.0"}),
       {{"track", "3"}, {"comment", "Fine"}, {"title", "T\xC3\xA9"}}},
      {"the year as the date, stream properties left out",
       infoChunk(4, {"year", "2001", "channel layout", "Stereo", "edit count", "2", "lyricist", "L"}),
       {{"date", "2001"}, {"lyricist", "L"}}},
      {"count above the pairs", infoChunk(1000, {"artist", "A"}), {{"artist", "A"}}},
      {"count below the pairs", infoChunk(1, {"artist", "A", "album", "B"}), {{"artist", "A"}}},
      // Values are UTF-8; bytes that are not are taken as Latin-1.
      {"value not UTF-8", infoChunk(1, {"title", "Caf\xE9"}), {{"title", "Caf\xC3\xA9"}}},
      {"key not UTF-8 is left out", infoChunk(2, {"k\xFF", "v", "album", "B"}), {{"album", "B"}}},
      {"last value without its zero", cafChunk("info", Bytes{0, 0, 0, 1, 'a', 'l', 'b', 'u', 'm', 0, 'X'}),
       {{"album", "X"}}},
      {"chunk too short for its count", cafChunk("info", Bytes{0, 0}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(caf(pcmDesc() + c.chunk + pcmData(100)));
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.tags, c.tags);
    EXPECT_FALSE(info.truncated);
    EXPECT_EQ(info.streams.size(), 1u);
  }
}

// An info chunk beyond the read cap: the pair cut by the cap is left out,
// the ones before it are kept.
TEST(Caf, LargeInfoChunkIsReadOnlyInPart) {
  std::vector<std::string> strings = {"title", "First"};
  for (int i = 0; i < 4000; ++i) {
    strings.push_back("key" + std::to_string(i));
    strings.push_back(std::string(100, 'v'));
  }
  Bytes file = caf(pcmDesc() + infoChunk(uint32_t(strings.size() / 2), strings) + pcmData(24000));
  PieceFile piece({{0, file}}, file.size());
  MediaInfo info = analyzeMedia(piece, 0);
  EXPECT_EQ(tagOf(info, "title"), "First");
  EXPECT_NEAR(info.duration, 0.5, 1e-9);
  for (const auto& [k, v] : info.tags) EXPECT_TRUE(k == "title" || v.size() == 100) << k;
  EXPECT_LE(piece.total(), 64u << 10);
}

}  // namespace
}  // namespace qrn::test
