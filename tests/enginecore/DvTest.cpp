// Raw DV: DIF sequences built in memory for every system (PAL and NTSC at 25
// Mbps, DVCPRO50, DVCPRO HD), the packs in either sequence, the AAUX audio
// modes, and whole files of gigabytes or cut inside a frame.
#include <gtest/gtest.h>

#include "PieceFile.h"
#include "TestBytes.h"
#include "core/Analyze.h"
#include "core/formats/dv/DifFrame.h"

namespace qrn::test {
namespace {

// Builds the first two DIF sequences of a DV frame in memory and checks what the DIF readers and
// analyzeMedia make of them. difSequences is the only builder, and it places the header block, the
// VAUX video packs and the AAUX audio pack according to the fields of a Dif. Each test fills a
// Dif, takes its bytes and passes them to isDifFrameStart, readDvVideo or readDvAudio. Whole-file
// tests pass them instead to a PieceFile whose only real bytes are these sequences, while its size
// stands for a whole file. kNone in a pack field means that pack is not written at all.
constexpr int kNone = -1;

// The defaults give PAL at 25 Mbps: APT 0, signal type 0, display mode 0, both VAUX packs in the
// first sequence, and an AAUX source pack with rate index 0. Each case therefore sets only the
// fields it changes.
struct Dif {
  bool pal = true;
  uint8_t apt = 0;
  int stype = 0;        // VAUX source pack's signal type; kNone: no pack
  int display = 0;      // VAUX control pack's display mode; kNone: no pack
  bool vauxOdd = false; // the VAUX packs in the second sequence only
  int audioRate = 0;    // AAUX rate index; kNone: no AAUX source pack
  uint8_t audioType = 0, quant = 0;
  bool audioOdd = false;
};

// Overwrites the bytes starting at offset at. The caller must keep at plus the list length inside
// out, since out is not resized.
void pack(Bytes& out, size_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<ptrdiff_t>(at));
}

// The first two DIF sequences of a frame: block ids with their section
// types, the header block, and the packs where each sequence keeps them.
Bytes difSequences(const Dif& d) {
  // Every byte the loops and packs below leave untouched stays 0xFF, so unwritten fields read as
  // all ones.
  Bytes out(kDifPackWindow, 0xFF);
  for (size_t seq = 0; seq < 2; ++seq) {
    for (size_t b = 0; b < 150; ++b) {
      // Block 0 is section 0, blocks 1 and 2 are section 1, and blocks 3 to 5 are section 2. From
      // block 6 on, every sixteenth block (6, 22, 38 and so on) is section 3 and the rest are
      // section 4.
      uint8_t section = b == 0 ? 0 : b < 3 ? 1 : b < 6 ? 2 : (b - 6) % 16 == 0 ? 3 : 4;
      size_t at = seq * kDifSequenceSize + b * kDifBlockSize;
      // The first byte carries the section type in its top three bits and the second carries the
      // sequence number in its high nibble. The NotAFrameStart test breaks exactly these two
      // bytes.
      pack(out, at, {uint8_t(section << 5 | 0x1F), uint8_t(seq << 4 | 0x07), 0});
    }
  }
  // Bytes 3 and 4 of the header block: the top bit of byte 3 flags PAL, and the low three bits of
  // byte 4 carry apt.
  pack(out, 3, {uint8_t((d.pal ? 0x80 : 0) | 0x3F), uint8_t(0xF8 | d.apt)});
  // By default the packs go into block 5 of the first sequence, which is a section 2 block. With
  // vauxOdd they go into block 3 of the second sequence, also section 2. The control pack always
  // follows the source pack five bytes later.
  size_t vaux = d.vauxOdd ? kDifSequenceSize + 3 * kDifBlockSize + 3 : 5 * kDifBlockSize + 48;
  if (d.stype != kNone) pack(out, vaux, {0x60, 0xFF, 0xFF, uint8_t((d.pal ? 0x20 : 0) | d.stype), 0xFF});
  if (d.display != kNone) pack(out, vaux + 5, {0x61, 0xFF, uint8_t(0xF8 | d.display), 0xFF, 0xFF});
  // The default position is block 6 + 3 * 16 = 54, and (54 - 6) % 16 == 0 makes it a section 3
  // block. With audioOdd the pack goes into block 6 of the second sequence instead.
  size_t aaux = d.audioOdd ? kDifSequenceSize + 6 * kDifBlockSize + 3 : (6 + 3 * 16) * kDifBlockSize + 3;
  if (d.audioRate != kNone)
    pack(out, aaux, {0x50, 0xD0, 0x30, uint8_t(0xC0 | d.audioType), uint8_t(d.audioRate << 3 | d.quant)});
  return out;
}

TEST(DifFrame, VideoSystems) {
  Dif pal, ntscWide, dv50, hd1080, hd720, noSource, oddPacks, unknown, aptNarrow;
  ntscWide.pal = false;
  ntscWide.display = 2;
  dv50.stype = 4;
  dv50.display = 7;
  hd1080.pal = false;
  hd1080.stype = 0x14;
  hd720.stype = 0x18;
  // With neither VAUX pack, the expected row is still 25 Mbps PAL, decided from the header block
  // alone.
  noSource.stype = kNone;
  noSource.display = kNone;
  oddPacks.stype = 4;
  // Signal type 4 with the packs only in the second sequence must still read as DVCPRO50, 288000
  // bytes a frame.
  oddPacks.vauxOdd = true;
  unknown.stype = 0x10;
  // Display mode 7 reads as 16:9 for dv50 with APT 0 but as 4:3 here with APT 1.
  aptNarrow.apt = 1;
  aptNarrow.display = 7;
  const struct {
    const char* name;
    Dif dif;
    bool valid;
    uint32_t width, height, rateNum, rateDen, frameBytes, darNum;
    const char* system;
  } cases[] = {
      {"PAL", pal, true, 720, 576, 25, 1, 144000, 4, "PAL"},
      {"NTSC 16:9", ntscWide, true, 720, 480, 30000, 1001, 120000, 16, "NTSC"},
      {"DVCPRO50 PAL 16:9", dv50, true, 720, 576, 25, 1, 288000, 16, "DVCPRO50 PAL"},
      {"DVCPRO HD 1080i60", hd1080, true, 1280, 1080, 30000, 1001, 480000, 16, "DVCPRO HD 1080i"},
      {"DVCPRO HD 720p50", hd720, true, 960, 720, 50, 1, 288000, 16, "DVCPRO HD 720p"},
      {"no source pack: 25 Mbps", noSource, true, 720, 576, 25, 1, 144000, 4, "PAL"},
      {"packs in the odd sequence", oddPacks, true, 720, 576, 25, 1, 288000, 4, "DVCPRO50 PAL"},
      {"mode 7 with APT 1 is 4:3", aptNarrow, true, 720, 576, 25, 1, 144000, 4, "PAL"},
      {"unknown signal type", unknown, false, 0, 0, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes frame = difSequences(c.dif);
    // Every case, the unknown signal type included, passes as a frame start; only readDvVideo
    // rejects a case.
    ASSERT_TRUE(isDifFrameStart(frame.data(), frame.size()));
    DvVideo v;
    ASSERT_EQ(readDvVideo(frame.data(), frame.size(), v), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_EQ(v.rateNum, c.rateNum);
    EXPECT_EQ(v.rateDen, c.rateDen);
    EXPECT_EQ(v.frameBytes, c.frameBytes);
    EXPECT_EQ(v.darNum, c.darNum);
    // Only 16:9 and 4:3 occur, so the denominator follows from darNum.
    EXPECT_EQ(v.darDen, c.darNum == 16 ? 9u : 3u);
    EXPECT_STREQ(v.system, c.system);
  }
}

TEST(DifFrame, AauxAudio) {
  const struct {
    const char* name;
    int rate;
    uint8_t type, quant;
    bool odd;
    uint32_t sampleRate, bits, pairs;  // pairs 0: no audio
  } cases[] = {
      {"48 kHz 16-bit", 0, 0, 0, false, 48000, 16, 1},
      {"44.1 kHz in the odd sequence", 1, 0, 0, true, 44100, 16, 1},
      {"32 kHz 12-bit: four channels", 2, 0, 1, false, 32000, 12, 2},
      {"48 kHz 12-bit stays two", 0, 0, 1, false, 48000, 12, 1},
      {"four channels", 0, 2, 0, false, 48000, 16, 2},
      {"eight channels", 0, 3, 0, false, 48000, 16, 4},
      {"reserved type", 0, 1, 0, false, 0, 0, 0},
      {"reserved rate", 3, 0, 0, false, 0, 0, 0},
      {"reserved quantisation", 0, 0, 3, false, 0, 0, 0},
      {"no source pack", kNone, 0, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dif d;
    d.audioRate = c.rate;
    d.audioType = c.type;
    d.quant = c.quant;
    d.audioOdd = c.odd;
    Bytes frame = difSequences(d);
    DvAudio a;
    ASSERT_EQ(readDvAudio(frame.data(), frame.size(), a), c.pairs != 0);
    if (!c.pairs) continue;
    EXPECT_EQ(a.sampleRate, c.sampleRate);
    EXPECT_EQ(a.bits, c.bits);
    EXPECT_EQ(a.pairs, c.pairs);
  }
}

TEST(DifFrame, NotAFrameStart) {
  // An empty initialiser gives the default PAL frame; each copy below breaks one thing that
  // isDifFrameStart checks.
  Bytes frame = difSequences({});
  Bytes wrongSection = frame, laterSequence = frame, secondChannel = frame;
  // 0x9F carries section 4 in its top three bits, at block 6, where the builder puts section 3.
  wrongSection[6 * kDifBlockSize] = 0x9F;  // video where audio belongs
  // Block 1 of the first sequence now claims sequence 1 in its high nibble.
  laterSequence[kDifBlockSize + 1] = 0x17;
  secondChannel[1] = 0x0F;
  for (const Bytes* b : {&wrongSection, &laterSequence, &secondChannel})
    EXPECT_FALSE(isDifFrameStart(b->data(), b->size()));
  // One byte short of eight blocks is refused even when those bytes are a good frame.
  EXPECT_FALSE(isDifFrameStart(frame.data(), 8 * kDifBlockSize - 1));
}

TEST(Dv, WholeFiles) {
  Dif ntsc;
  ntsc.pal = false;
  Dif silent;
  silent.audioRate = kNone;
  // Here 5 << 30 = 5368709120, and 5368709120 / 144000 gives 37282 whole frames, plus 1 makes
  // 37283. Those frames come to 5368752000 bytes, just past 5 GiB, and 37283 / 25 = 1491.32
  // seconds.
  const uint64_t palFrames = (5ull << 30) / 144000 + 1;
  const struct {
    const char* name;
    Dif dif;
    uint64_t size;
    double duration;  // negative: unknown
    size_t streams;
    bool truncated;
  } cases[] = {
      {"PAL, 5 GiB", {}, palFrames * 144000, palFrames / 25.0, 2, false},
      {"NTSC cut inside a frame", ntsc, 100 * 120000 + 1000, 100 * 1001 / 30000.0, 2, true},
      {"shorter than one frame", {}, 100000, -1, 2, true},
      {"no audio", silent, 144000, 0.04, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first sequences hold real bytes; c.size stands for the whole file, so the duration
    // must come from size and frame bytes. For example, 100 * 120000 + 1000 is 100 NTSC frames
    // plus a 1000-byte cut frame. The 100000-byte case is shorter than one 144000-byte PAL frame
    // and gives an unknown, negative duration.
    PieceFile file({{0, difSequences(c.dif)}}, c.size);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.container, "DV");
    EXPECT_EQ(info.truncated, c.truncated);
    ASSERT_EQ(info.streams.size(), c.streams);
    EXPECT_EQ(info.streams[0].codec, "DV");
    if (c.duration < 0) EXPECT_LT(info.duration, 0);
    else EXPECT_NEAR(info.duration, c.duration, 1e-9);
    if (c.streams > 1) EXPECT_EQ(info.streams[1].codec, "PCM");
    // However large c.size is, total() must stay at most 32 KiB, so analysis reads only a small
    // fixed amount of the file.
    EXPECT_LE(file.total(), 32u << 10);
  }
}

}  // namespace
}  // namespace qrn::test
