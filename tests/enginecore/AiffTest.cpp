// AIFF and AIFF-C: the 80-bit sample rate, the compression types, and files
// built in memory for the chunk layouts ffmpeg does not write (large chunks
// before the sound data, streamed sizes, cut text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "PieceFile.h"
#include "TestBytes.h"
#include "TestTagBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/common/BigEndianCode.h"
#include "core/formats/common/SampleRate.h"
#include "core/formats/aiff/Compression.h"
#include "core/formats/aiff/Extended80.h"

namespace qrn::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ExtendedCase {
  const char* name;
  uint8_t bytes[kExtended80Size];
  double value;  // NaN: the result must be NaN
};

// Worked example: 44100 has exponent 0x400E, which is 15 after the bias of 16383, and a mantissa
// whose top bits are 0xAC44, so 0xAC44 / 2^15 × 2^15 = 44100. 0x3BCD is exponent -1074, the
// smallest double; 0x3BCB is -1076 and rounds to 0. With the integer bit clear, an unnormal still
// scales, and an all-ones exponent is still infinity.
TEST(Extended80, EveryClassOfBitPattern) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ExtendedCase cases[] = {
      {"44100", {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
      {"8000", {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0}, 8000},
      {"one", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"one half", {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.5},
      {"minus 8000", {0xC0, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0}, -8000},
      {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // 22254.54...: the Macintosh rate, a fraction that a double keeps.
      {"mac 22 kHz", {0x40, 0x0D, 0xAD, 0xDD, 0x17, 0x45, 0xD1, 0x74, 0x5D, 0x17}, 0x1.5bba2e8ba2e8cp+14},
      // Mantissa without its integer bit: 0x7A/0x80 of 2^12.
      {"unnormal", {0x40, 0x0B, 0x7A, 0, 0, 0, 0, 0, 0, 0}, 3904},
      {"mantissa all ones", {0x40, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x1p64},
      {"largest double power", {0x43, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0x1p1023},
      {"beyond a double", {0x44, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, kInf},
      {"largest finite", {0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kInf},
      {"smallest double", {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0x1p-1074},
      {"below a double", {0x3B, 0xCB, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"denormal", {0x00, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"infinity", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, kInf},
      {"pseudo-infinity", {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, kInf},
      {"minus infinity", {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -kInf},
      {"quiet NaN", {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, nan},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double v = extended80ToDouble(c.bytes);
    // NaN equals nothing, not even itself, so those cases are checked with isnan instead of
    // EXPECT_EQ.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(v)) << v;
    else
      EXPECT_EQ(v, c.value);
  }
}

// Rates below 1 Hz, negative, infinite, NaN or above kMaxSampleRate give 0. Others are cut to
// whole hertz, so 22254.54 gives 22254, and kMaxSampleRate itself gives 1000000000.
TEST(SampleRate, WholeHertzOnlyForPlausibleRates) {
  const struct {
    double rate;
    uint32_t hertz;
  } cases[] = {
      {44100, 44100}, {0x1.5bba2e8ba2e8cp+14, 22254}, {1, 1}, {0.999, 0}, {0, 0}, {-8000, 0},
      {kMaxSampleRate, 1000000000}, {kMaxSampleRate * 2, 0}, {1e300, 0}, {kInf, 0}, {-kInf, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(wholeHertz(c.rate), c.hertz);
  }
}

// PCM byte counts round the sample size up to whole bytes, so 12 bits gives 2. in24, FL32 and fl32
// fix the depth whatever the size is. Compressed types give bytes per packet and frames per
// packet, for example ima4 at 34 bytes for 64 frames. An unknown code is returned as its four
// characters.
TEST(AiffCompression, TypesGiveCodecDepthAndPacketLayout) {
  const struct {
    const char* type;
    uint32_t sampleSize;
    const char* codec;
    uint32_t bitDepth, packetBytes, packetFrames;
  } cases[] = {
      {"NONE", 16, "PCM", 16, 2, 1},
      {"twos", 24, "PCM", 24, 3, 1},
      {"sowt", 12, "PCM", 12, 2, 1},
      {"raw ", 8, "PCM", 8, 1, 1},
      // Sample sizes outside 1..32 bits give no layout.
      {"NONE", 0, "PCM", 0, 0, 1},
      {"NONE", 33, "PCM", 0, 0, 1},
      {"in24", 0, "PCM", 24, 3, 1},
      {"fl32", 32, "PCM float", 32, 4, 1},
      {"FL32", 0, "PCM float", 32, 4, 1},
      {"fl64", 64, "PCM float", 64, 8, 1},
      {"alaw", 16, "A-law", 0, 1, 1},
      {"ULAW", 16, "mu-law", 0, 1, 1},
      {"ima4", 16, "IMA ADPCM", 0, 34, 64},
      {"MAC3", 8, "MACE 3:1", 0, 2, 6},
      {"GSM ", 16, "GSM", 0, 33, 160},
      {"QDM2", 16, "QDesign Music 2", 0, 0, 1},
      {"Zyx!", 16, "Zyx!", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The four characters are packed big-endian, the way they appear in a COMM chunk.
    uint32_t code = uint32_t(uint8_t(c.type[0])) << 24 | uint32_t(uint8_t(c.type[1])) << 16 |
                    uint32_t(uint8_t(c.type[2])) << 8 | uint8_t(c.type[3]);
    AiffCodec codec = aiffCodec(code, c.sampleSize);
    EXPECT_EQ(codec.codec, c.codec);
    EXPECT_EQ(codec.bitDepth, c.bitDepth);
    EXPECT_EQ(codec.packetBytes, c.packetBytes);
    EXPECT_EQ(codec.packetFrames, c.packetFrames);
  }
  // Bytes outside printable ASCII (0x01, 0xFF, 0x7F) show as '.', while the space 0x20 stays.
  EXPECT_EQ(aiffCodec(0x01FF7F20, 16).codec, "... ");
}

// Chunks and files.

Bytes chunk(const std::string& id, const Bytes& body, uint32_t size) {
  // The size field may differ from the body (see the three-argument form). An odd body gets a pad
  // byte that the size does not count.
  Bytes out;
  putText(out, id);
  putBe(out, size, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
  return out;
}
Bytes chunk(const std::string& id, const Bytes& body) { return chunk(id, body, uint32_t(body.size())); }

const uint8_t k8000Hz[kExtended80Size] = {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};

Bytes comm(uint16_t channels, uint32_t frames, uint16_t bits, const std::string& compression = "",
           const uint8_t* rate = k8000Hz) {
  // An AIFF body is channels, frames, bits and the 10-byte rate. AIFF-C adds the compression type
  // and an empty name: a zero count byte plus a pad byte, keeping the length even.
  Bytes body;
  putBe(body, channels, 2);
  putBe(body, frames, 4);
  putBe(body, bits, 2);
  body.insert(body.end(), rate, rate + kExtended80Size);
  if (!compression.empty()) {
    putText(body, compression);
    body.push_back(0);  // empty compression name, padded
    body.push_back(0);
  }
  return chunk("COMM", body);
}

// SSND with `bytes` of sound data (zeros); size overrides the chunk's size.
Bytes ssnd(uint32_t bytes) { return chunk("SSND", Bytes(8 + bytes, 0)); }

Bytes form(const std::string& type, const Bytes& chunks, int64_t sizeDelta = 0) {
  Bytes out;
  putText(out, "FORM");
  // 4 covers the form type. sizeDelta lets a case claim a FORM longer than the bytes that follow.
  putBe(out, uint32_t(int64_t(4 + chunks.size()) + sizeDelta), 4);
  putText(out, type);
  return out + chunks;
}

Bytes withFormSize(Bytes file, uint32_t size) {
  Bytes field;
  putBe(field, size, 4);
  // Overwrites the size field at bytes 4..7 while leaving the rest of the file as built.
  std::copy(field.begin(), field.end(), file.begin() + 4);
  return file;
}

Bytes withoutLastByte(Bytes file) {
  file.pop_back();
  return file;
}

struct FileCase {
  const char* name;
  Bytes file;
  const char* container;
  const char* codec;       // empty: no stream
  double duration;         // negative: unknown
  bool truncated;
  const char* titleTag;    // empty: none
  uint64_t mostBytesRead;
};

TEST(Aiff, ChunkLayouts) {
  // mostBytesRead caps what the analysis may read, so large chunks must be stepped over, not read:
  // the 2 MB APPL fits within 64 KiB, while the 2 MB ID3 case is allowed 128 KiB. Durations are
  // frames over rate: 8000 frames at 8000 Hz is 1.0 s. For ima4, 125 packets of 64 frames is also
  // 1.0 s. For sowt, 4000 frames is 0.5 s.
  const Bytes bigAppl = chunk("APPL", Bytes(2 << 20, 0x55));
  // When streamed, all sizes are 0, so the duration comes from the data present: 8000 bytes of
  // 16-bit mono is 4000 frames, 0.5 s. An SSND holding 4000 of its claimed 16008 bytes gives 0.25
  // s and is marked truncated.
  const FileCase cases[] = {
      {"plain", form("AIFF", comm(1, 8000, 16) + ssnd(16000)), "AIFF", "PCM", 1.0, false, "", 64 << 10},
      {"AIFF-C sowt", form("AIFC", comm(2, 4000, 16, "sowt") + ssnd(16000)), "AIFF-C", "PCM", 0.5, false, "",
       64 << 10},
      // COMM counts ima4 packets of 64 frames.
      {"ima4 packets", form("AIFC", comm(1, 125, 16, "ima4") + ssnd(125 * 34)), "AIFF-C", "IMA ADPCM", 1.0,
       false, "", 64 << 10},
      {"2 MB chunk before COMM", form("AIFF", bigAppl + comm(1, 8000, 16) + ssnd(16000)), "AIFF", "PCM", 1.0,
       false, "", 64 << 10},
      {"2 MB ID3 chunk before SSND", form("AIFF", comm(1, 8000, 16) + chunk("ID3 ", id3Title("Big", 2 << 20)) +
                                                      ssnd(16000)),
       "AIFF", "PCM", 1.0, false, "Big", 128 << 10},
      {"ID3 wins over NAME", form("AIFF", chunk("NAME", text("Plain")) + comm(1, 8000, 16) + ssnd(16000) +
                                              chunk("id3 ", id3Title("Rich", 64))),
       "AIFF", "PCM", 1.0, false, "Rich", 64 << 10},
      {"NAME in Latin-1", form("AIFF", chunk("NAME", text("Caf\xE9")) + comm(1, 8000, 16) + ssnd(16000)), "AIFF",
       "PCM", 1.0, false, "Caf\xC3\xA9", 64 << 10},
      // Streamed: FORM, COMM frames and SSND sizes all 0.
      {"streamed", withFormSize(form("AIFF", comm(1, 0, 16) + chunk("SSND", Bytes(8 + 8000, 0), 0)), 0), "AIFF",
       "PCM", 0.5, false, "", 64 << 10},
      {"SSND cut by the end of the file", form("AIFF", comm(1, 8000, 16) + chunk("SSND", Bytes(8 + 4000, 0), 16008)),
       "AIFF", "PCM", 0.25, true, "", 64 << 10},
      // The pad byte after an odd last chunk may be missing.
      {"last pad byte missing", withoutLastByte(form("AIFF", comm(1, 8000, 16) + ssnd(16000) + chunk("ANNO", text("odd")))),
       "AIFF", "PCM", 1.0, false, "", 64 << 10},
      {"FORM longer than the file", form("AIFF", comm(1, 8000, 16) + ssnd(16000), 100), "AIFF", "PCM", 1.0, true,
       "", 64 << 10},
      {"no COMM", form("AIFF", ssnd(16000)), "AIFF", "", -1, false, "", 64 << 10},
      {"COMM too short", form("AIFF", chunk("COMM", Bytes(10, 1)) + ssnd(16000)), "AIFF", "", -1, false, "",
       64 << 10},
      {"rate infinite", form("AIFF", comm(1, 8000, 16, "", Bytes{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}.data())),
       "AIFF", "PCM", -1, false, "", 64 << 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceFile file({{0, c.file}}, c.file.size());
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.container, c.container);
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_LE(file.total(), c.mostBytesRead);
    EXPECT_EQ(tagOf(info, "title"), c.titleTag);
    // An empty codec means the file must yield no stream at all, as when COMM is missing or too
    // short.
    if (!*c.codec) {
      EXPECT_TRUE(info.streams.empty());
      continue;
    }
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    // An infinite rate still gives a PCM stream, but the duration stays unknown (negative).
    if (c.duration < 0)
      EXPECT_LT(info.duration, 0);
    else
      EXPECT_NEAR(info.duration, c.duration, 1e-9);
  }
}

TEST(Aiff, TextChunksAsTags) {
  Bytes file = form("AIFF", comm(1, 8000, 16) + chunk("NAME", text("Name")) + chunk("AUTH", text("Author")) +
                                chunk("ANNO", text("Note")) + chunk("(c) ", text("2001 Label")) +
                                chunk("APPL", text("application data")));
  PieceFile f({{0, file}}, file.size());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"title", "Name"}, {"artist", "Author"}, {"comment", "Note"}, {"copyright", "2001 Label"}};
  EXPECT_EQ(analyzeMedia(f, 0).tags, want);
}

// A value cut by the read cap inside a UTF-8 sequence stays UTF-8.
TEST(Aiff, LongTextCutAtACharacterBoundary) {
  std::string japanese;
  while (japanese.size() < 2000) japanese += "\xE6\x97\xA5";
  Bytes file = form("AIFF", chunk("NAME", text(japanese)) + comm(1, 8000, 16));
  MemoryFile mem(file);
  std::string title = tagOf(analyzeMedia(mem, 0), "title");
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title.size() % 3, 0u);
  EXPECT_EQ(title.substr(0, 6), "\xE6\x97\xA5\xE6\x97\xA5");
}

// Sound data of 4 GiB is stepped over to the ID3 chunk behind it.
TEST(Aiff, TagsBehindFourGibibytesOfSound) {
  const uint32_t soundBytes = 0xFFFFFF00;
  // Two channels of 16 bits make 4 bytes per frame, so COMM's frames are soundBytes / 4. The FORM
  // size adds the SSND header, its 8-byte offset fields, the sound, and the 8-byte header and
  // 64-byte body of the ID3 chunk.
  Bytes head = form("AIFF", comm(2, soundBytes / 4, 16), 8 + 8 + int64_t(soundBytes) + 8 + 64);
  head = head + chunk("SSND", Bytes(8, 0), 8 + soundBytes);
  // PieceFile holds only the head and the ID3 chunk at its far offset. The bytes in between are
  // never supplied, and the reads must stay under 16 KiB.
  uint64_t tail = head.size() + soundBytes;
  Bytes id3 = chunk("ID3 ", id3Title("Far", 64));
  PieceFile file({{0, head}, {tail, id3}}, tail + id3.size());
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_EQ(tagOf(info, "title"), "Far");
  EXPECT_NEAR(info.duration, soundBytes / 4 / 8000.0, 1e-6);
  EXPECT_FALSE(info.truncated);
  EXPECT_LE(file.total(), 16u << 10);
}

}  // namespace
}  // namespace qrn::test
