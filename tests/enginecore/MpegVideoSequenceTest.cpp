// The one MPEG-1/2 video sequence header decoder (program and transport
// streams, elementary video, MP4 and Matroska through them).
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "core/formats/codec/MpegVideoSequence.h"

namespace qrn::test {
namespace {

// A sequence header: size, aspect and rate codes, bit rate in 400 bit/s
// units (0x3FFFF: variable), marker, buffer size and flags.
Bytes sequence(uint32_t width, uint32_t height, uint32_t aspect, uint32_t rateCode, uint32_t bitRate) {
  return cat({{0, 0, 1, 0xB3},
              packBits({{width & 0xFFF, 12}, {height & 0xFFF, 12}, {aspect, 4}, {rateCode, 4}, {bitRate & 0x3FFFF, 18},
                        {1, 1}, {112, 10}, {0, 3}})});
}

// The MPEG-2 sequence extension: the high bits of size and bit rate, and the
// frame rate's multiplier n + 1 over d + 1.
Bytes extension(uint32_t width, uint32_t height, uint32_t bitRate, uint32_t n, uint32_t d) {
  return cat({{0, 0, 1, 0xB5},
              packBits({{1, 4}, {0x48, 8}, {1, 1}, {1, 2}, {width >> 12, 2}, {height >> 12, 2}, {bitRate >> 18, 12},
                        {1, 1}, {0, 8}, {0, 1}, {n, 2}, {d, 5}})});
}

TEST(MpegVideoSequence, Cases) {
  const struct {
    const char* name;
    Bytes data;
    bool ok, mpeg2;
    uint32_t width, height, darNum, darDen;
    double fps;
    uint64_t bitRate;
  } cases[] = {
      {"MPEG-1 CIF, square pixels", sequence(352, 288, 1, 3, 2875), true, false, 352, 288, 11, 9, 25, 1150000},
      {"MPEG-1 pixel shape: no display ratio", sequence(352, 240, 3, 4, 2875), true, false, 352, 240, 0, 0,
       30000.0 / 1001, 1150000},
      {"variable bit rate", sequence(352, 288, 1, 3, 0x3FFFF), true, false, 352, 288, 11, 9, 25, 0},
      {"MPEG-2 PAL 4:3", cat({sequence(720, 576, 2, 3, 15000), extension(720, 576, 15000, 0, 0)}), true, true, 720,
       576, 4, 3, 25, 6000000},
      {"MPEG-2 16:9 and a rate extension doubling 29.97",
       cat({sequence(1920, 1080, 3, 4, 0x3FFFF), extension(1920, 1080, 0x3FFFF, 1, 0)}), true, true, 1920, 1080, 16, 9,
       60000.0 / 1001, 0},
      {"size escape: 4096 is 0 in the header's 12 bits",
       cat({sequence(4096, 2160, 3, 8, 100000), extension(4096, 2160, 100000, 0, 0)}), true, true, 4096, 2160, 16, 9,
       60, 40000000},
      {"2.21:1", cat({sequence(720, 480, 4, 1, 1000), extension(720, 480, 1000, 0, 0)}), true, true, 720, 480, 221,
       100, 24000.0 / 1001, 400000},
      {"reserved frame rate code", sequence(352, 288, 1, 9, 2875), true, false, 352, 288, 11, 9, 0, 1150000},
      {"forbidden frame rate code 0", sequence(352, 288, 1, 0, 2875), true, false, 352, 288, 11, 9, 0, 1150000},
      {"zero width", sequence(0, 288, 1, 3, 2875), false, false, 0, 0, 0, 0, 0, 0},
      {"cut in the bit rate", Bytes{0, 0, 1, 0xB3, 0x16, 0x01, 0x20, 0x13, 0x00}, false, false, 0, 0, 0, 0, 0, 0},
      {"no sequence header", Bytes{0, 0, 1, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0}, false, false, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoSequence v;
    ASSERT_EQ(findVideoSequence(c.data.data(), c.data.size(), v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v.mpeg2, c.mpeg2);
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_EQ(v.darNum, c.darNum);
    EXPECT_EQ(v.darDen, c.darDen);
    EXPECT_NEAR(v.frameRate, c.fps, 1e-9);
    EXPECT_EQ(v.bitRate, c.bitRate);
  }
}

}  // namespace
}  // namespace qrn::test
