// Monkey's Audio: both header layouts decoded field by field (the frame
// length each old version implied, the optional fields that move the first
// frame), and whole files: a cut one, one of gigabytes with its tag at the end.
#include <gtest/gtest.h>

#include "PieceFile.h"
#include "TestBytes.h"
#include "TestTagBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/audio/ApeHeader.h"

namespace qrn::test {
namespace {

struct NewLayout {
  uint16_t version = 3990;
  uint32_t descriptorBytes = 52;
  uint16_t level = 2000;
  uint32_t blocksPerFrame = 73728 * 4;
  uint32_t finalBlocks = 1000;
  uint32_t frames = 3;
  uint16_t bits = 16, channels = 2;
  uint32_t rate = 44100;
  uint64_t frameBytes = 5000;
};

// Descriptor (with seek table of 4 bytes per frame and a 44-byte WAV header
// declared) and header.
Bytes newLayout(const NewLayout& h) {
  Bytes out = text("MAC ") + le16(h.version) + le16(0) + le32(h.descriptorBytes) + le32(24) + le32(4 * h.frames) +
              le32(44) + le32(uint32_t(h.frameBytes)) + le32(uint32_t(h.frameBytes >> 32)) + le32(0);
  out.resize(h.descriptorBytes < out.size() ? out.size() : h.descriptorBytes, 0xAB);  // MD5 and more
  return out + le16(h.level) + le16(0) + le32(h.blocksPerFrame) + le32(h.finalBlocks) + le32(h.frames) +
         le16(h.bits) + le16(h.channels) + le32(h.rate);
}

// The header of 3.80 to 3.97, with a peak level and a seek element count
// where the flags say so.
Bytes oldLayout(uint16_t version, uint16_t level, uint16_t flags, uint32_t frames, uint32_t finalBlocks,
                uint16_t channels = 2, uint32_t rate = 44100) {
  Bytes out = text("MAC ") + le16(version) + le16(level) + le16(flags) + le16(channels) + le32(rate) + le32(44) +
              le32(0) + le32(frames) + le32(finalBlocks);
  if (flags & 4) out = out + le32(32767);
  if (flags & 16) out = out + le32(frames + 2);
  return out;
}

struct HeaderCase {
  const char* name;
  Bytes bytes;
  bool valid;
  uint16_t bits;
  uint32_t blocksPerFrame;
  uint64_t totalBlocks;
  uint64_t firstFrame;
};

TEST(ApeHeader, BothLayouts) {
  NewLayout wide;
  wide.descriptorBytes = 64;  // a later descriptor with fields this one does not know
  wide.frames = 0;
  NewLayout hiRes;
  hiRes.bits = 24;
  hiRes.channels = 6;
  hiRes.rate = 192000;
  NewLayout noChannels, lastTooLong, shortDescriptor, pastWindow, unknownBits;
  noChannels.channels = 0;
  lastTooLong.finalBlocks = lastTooLong.blocksPerFrame + 1;
  shortDescriptor.descriptorBytes = 40;
  pastWindow.descriptorBytes = kApeHeaderWindow;
  unknownBits.bits = 12;
  const Bytes plain = newLayout({});
  const uint32_t k395 = 73728 * 4, k390 = 73728, kEarly = 9216;
  const HeaderCase cases[] = {
      {"3.99", newLayout({}), true, 16, k395, 2 * k395 + 1000, 52 + 24 + 12 + 44},
      {"3.99 24-bit 6 channels", newLayout(hiRes), true, 24, k395, 2 * k395 + 1000, 52 + 24 + 12 + 44},
      {"longer descriptor, no frames", newLayout(wide), true, 16, k395, 0, 64 + 24 + 0 + 44},
      // Old header: 32 bytes, then the peak level (flag 4) and the seek
      // element count (flag 16), the WAV header unless flag 32, the seek
      // table, and up to 3.80 a byte of seek bits per element.
      {"3.97", oldLayout(3970, 2000, 0, 2, 500), true, 16, k395, k395 + 500, 32 + 44 + 8},
      {"3.95 24-bit, peak and seek count", oldLayout(3950, 3000, 8 | 4 | 16, 2, 500), true, 24, k395, k395 + 500,
       40 + 44 + 16},
      {"3.93 8-bit", oldLayout(3930, 2000, 1, 3, 7), true, 8, k390, 2 * k390 + 7, 32 + 44 + 12},
      {"3.90 without a WAV header", oldLayout(3900, 1000, 32, 1, 9), true, 16, k390, 9, 32 + 4},
      {"3.80 Extra High", oldLayout(3800, 4000, 0, 2, 1), true, 16, k390, k390 + 1, 32 + 44 + 8 + 2},
      {"3.80 Normal", oldLayout(3800, 2000, 0, 2, 1), true, 16, kEarly, kEarly + 1, 32 + 44 + 8 + 2},
      {"3.79: too old", oldLayout(3790, 2000, 0, 2, 1), false, 0, 0, 0, 0},
      {"no channels", newLayout(noChannels), false, 0, 0, 0, 0},
      {"last frame longer than a frame", newLayout(lastTooLong), false, 0, 0, 0, 0},
      {"descriptor shorter than its fields", newLayout(shortDescriptor), false, 0, 0, 0, 0},
      {"header past the window", newLayout(pastWindow), false, 0, 0, 0, 0},
      {"12-bit", newLayout(unknownBits), false, 0, 0, 0, 0},
      {"old header without a rate", oldLayout(3970, 2000, 0, 2, 1, 2, 0), false, 0, 0, 0, 0},
      {"cut in the header", Bytes(plain.begin(), plain.begin() + 60), false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApeHeader h;
    Bytes window = c.bytes;
    window.resize(std::min<size_t>(window.size(), kApeHeaderWindow));
    ASSERT_EQ(readApeHeader(window.data(), window.size(), h), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(h.bitsPerSample, c.bits);
    EXPECT_EQ(h.blocksPerFrame, c.blocksPerFrame);
    EXPECT_EQ(h.totalBlocks(), c.totalBlocks);
    EXPECT_EQ(h.firstFrame, c.firstFrame);
  }
}

TEST(ApeHeader, CompressionNames) {
  EXPECT_STREQ(apeCompressionName(1000), "Fast");
  EXPECT_STREQ(apeCompressionName(4000), "Extra High");
  EXPECT_STREQ(apeCompressionName(5000), "Insane");
  EXPECT_EQ(apeCompressionName(2500), nullptr);
}

TEST(MonkeysAudio, WholeFiles) {
  NewLayout gigabytes;
  gigabytes.frames = 20000;
  gigabytes.frameBytes = 5ull << 30;
  Bytes big = newLayout(gigabytes);
  Bytes tag = apeTag("Title", "Far away");
  uint64_t bigSize = 52 + 24 + 4 * 20000 + 44 + gigabytes.frameBytes + tag.size();
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    uint64_t size;
    bool truncated;
    const char* title;
  } cases[] = {
      {"5 GiB of frames, the tag at the end", {{0, big}, {bigSize - tag.size(), tag}}, bigSize, false, "Far away"},
      {"cut inside the frames", {{0, newLayout({})}}, 2000, true, ""},
      {"cut inside the seek table", {{0, newLayout({})}}, 80, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceFile file(c.pieces, c.size);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.container, "APE");
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, "Monkey's Audio");
    EXPECT_EQ(info.streams[0].profile, "Normal");
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_EQ(tagOf(info, "title"), c.title);
    EXPECT_LE(file.total(), 16u << 10);
  }
}

}  // namespace
}  // namespace qrn::test
