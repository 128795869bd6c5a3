// The one reader of AVC and HEVC configuration records (MP4 avcC/hvcC,
// Matroska CodecPrivate, FLV sequence headers) and the SPS decoders under it.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "core/formats/codec/AvcConfig.h"
#include "core/formats/flv/TagStreams.h"
#include "core/formats/mp4/Box.h"
#include "core/formats/mp4/SampleEntry.h"

namespace qrn::test {
namespace {

// An unsigned Exp-Golomb code as bit fields: zeros, then v + 1.
BitFields ue(uint32_t v) {
  int n = 0;
  while ((uint64_t(v) + 1) >> (n + 1)) ++n;
  return {{0, n}, {v + 1, n + 1}};
}

// The bits as a NAL unit: a 03 after two zero bytes wherever the next byte
// would otherwise make a start code.
Bytes nal(const BitFields& f) {
  Bytes out;
  int zeros = 0;
  for (uint8_t b : packBits(f)) {
    if (zeros >= 2 && b <= 3) out.push_back(3), zeros = 0;
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// An H.264 SPS NAL unit: profile, size in macroblocks, bottom crop in
// chroma rows, then the VUI fields given (none: no VUI).
Bytes h264Sps(uint32_t profile, uint32_t mbsWide, uint32_t mbsHigh, uint32_t cropBottom, const BitFields& vui) {
  BitFields f = joinBits({{{0x67, 8}, {profile, 8}, {0, 8}, {40, 8}}, ue(0)});
  if (profile == 100) f = joinBits({f, ue(1), ue(0), ue(0), {{0, 1}, {0, 1}}});  // 4:2:0, 8 bits, no scaling
  f = joinBits({f, ue(0), ue(2), ue(1), {{0, 1}}, ue(mbsWide - 1), ue(mbsHigh - 1), {{1, 1}, {1, 1}}});
  if (cropBottom) f = joinBits({f, {{1, 1}}, ue(0), ue(0), ue(0), ue(cropBottom)});
  else f = joinBits({f, {{0, 1}}});
  return nal(joinBits({f, {{vui.empty() ? 0u : 1u, 1}}, vui, {{1, 1}}}));  // the stop bit
}

// VUI: the aspect ratio (idc, and the ratio for 255), no overscan, signal or
// chroma location, then timing.
BitFields vui(uint32_t idc, uint32_t sarNum, uint32_t sarDen, uint32_t tick, uint32_t scale) {
  BitFields f = {{1, 1}, {idc, 8}};
  if (idc == 255) f = joinBits({f, {{sarNum, 16}, {sarDen, 16}}});
  return joinBits({f, {{0, 1}, {0, 1}, {0, 1}, {1, 1}, {tick, 32}, {scale, 32}, {0, 1}}});
}

// An AVC configuration record holding the given SPS units.
Bytes avcc(std::initializer_list<Bytes> sps) {
  Bytes r = {1, 0x64, 0, 40, 0xFF, static_cast<uint8_t>(0xE0 | sps.size())};
  for (const auto& s : sps) r = cat({r, be(s.size(), 2), s});
  return r;
}

TEST(AvcConfig, H264Cases) {
  const struct {
    const char* name;
    Bytes record;
    bool ok;
    uint32_t width, height, sarNum, sarDen;
    double fps;
  } cases[] = {
      {"baseline 1080p: 1088 rows cropped by 8", avcc({h264Sps(66, 120, 68, 4, {})}), true, 1920, 1080, 0, 0, 0},
      {"high profile fields before the size", avcc({h264Sps(100, 20, 15, 0, {})}), true, 320, 240, 0, 0, 0},
      {"VUI: a table ratio and 29.97 fps", avcc({h264Sps(66, 45, 36, 0, vui(14, 0, 0, 1001, 60000))}), true, 720,
       576, 4, 3, 30000.0 / 1001},
      {"VUI: the extended ratio escape", avcc({h264Sps(66, 45, 30, 0, vui(255, 32, 27, 1, 50))}), true, 720, 480, 32,
       27, 25},
      {"no SPS in the record", avcc({}), false, 0, 0, 0, 0, 0},
      {"an SPS longer than the record", Bytes{1, 0x64, 0, 40, 0xFF, 0xE1, 0, 40, 0x67}, false, 0, 0, 0, 0, 0},
      {"a PPS where the SPS should be", avcc({Bytes{0x68, 0xCE, 0x38, 0x80}}), false, 0, 0, 0, 0, 0},
      {"an SPS cut in its size fields", avcc({Bytes{0x67, 66, 0, 40}}), false, 0, 0, 0, 0, 0},
      {"a width beyond 4096 macroblocks", avcc({h264Sps(66, 5000, 15, 0, {})}), false, 0, 0, 0, 0, 0},
      {"a crop that eats the picture", avcc({h264Sps(66, 20, 15, 200, {})}), false, 0, 0, 0, 0, 0},
      {"the record's fixed part only", Bytes{1, 0x64, 0, 40}, false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    H264Sps sps;
    ASSERT_EQ(readAvcConfig(c.record.data(), c.record.size(), sps), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(sps.width, c.width);
    EXPECT_EQ(sps.height, c.height);
    EXPECT_EQ(sps.sarNum, c.sarNum);
    EXPECT_EQ(sps.sarDen, c.sarDen);
    EXPECT_NEAR(sps.frameRate, c.fps, 1e-9);
  }
}

// An HEVC SPS NAL unit (two header bytes) of the given size, with sub-layers
// whose profile and level flags are all set, and a conformance window on the
// right and bottom.
Bytes hevcSps(uint32_t width, uint32_t height, uint32_t subLayers, uint32_t cropRight, uint32_t cropBottom) {
  BitFields f = {{0x42, 8}, {0x01, 8}, {0, 4}, {subLayers, 3}, {1, 1}, {0, 32}, {0, 32}, {0, 24}, {0, 8}};
  for (uint32_t i = 0; i < subLayers; ++i) f = joinBits({f, {{3, 2}}});
  if (subLayers) for (uint32_t i = subLayers; i < 8; ++i) f = joinBits({f, {{0, 2}}});
  for (uint32_t i = 0; i < subLayers; ++i) f = joinBits({f, {{0, 32}, {0, 32}, {0, 24}, {0, 8}}});
  f = joinBits({f, ue(0), ue(1), ue(width), ue(height)});
  if (cropRight || cropBottom) f = joinBits({f, {{1, 1}}, ue(0), ue(cropRight), ue(0), ue(cropBottom)});
  else f = joinBits({f, {{0, 1}}});
  return nal(joinBits({f, {{1, 1}}}));
}

// An HEVC configuration record with one array per unit, of the unit's type.
Bytes hvcc(std::initializer_list<Bytes> units) {
  Bytes r(22, 0);
  r[0] = 1;
  r.push_back(static_cast<uint8_t>(units.size()));
  for (const auto& u : units)
    r = cat({r, {static_cast<uint8_t>(0x80 | (u[0] >> 1 & 0x3F))}, be(1, 2), be(u.size(), 2), u});
  return r;
}

TEST(AvcConfig, HevcCases) {
  const Bytes vps = {0x40, 0x01, 0x0C, 0x01};
  const struct {
    const char* name;
    Bytes record;
    bool ok;
    uint32_t width, height;
  } cases[] = {
      {"1080p after a VPS", hvcc({vps, hevcSps(1920, 1088, 0, 0, 4)}), true, 1920, 1080},
      {"sub-layers with their profiles", hvcc({hevcSps(1280, 720, 2, 0, 0)}), true, 1280, 720},
      {"a conformance window on the right", hvcc({hevcSps(640, 480, 0, 8, 0)}), true, 624, 480},
      {"no SPS in the record", hvcc({vps}), false, 0, 0},
      {"a zero width", hvcc({hevcSps(0, 480, 0, 0, 0)}), false, 0, 0},
      {"the SPS cut short", hvcc({Bytes{0x42, 0x01, 0x01}}), false, 0, 0},
      {"the fixed part only", Bytes(22, 0), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HevcSps sps;
    ASSERT_EQ(readHevcConfig(c.record.data(), c.record.size(), sps), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(sps.width, c.width);
    EXPECT_EQ(sps.height, c.height);
  }
}

// The pixel shape of the SPS, as FLV (which has no field for it) and an MP4
// sample entry without a pasp box show it.
TEST(AvcConfig, OneShapeWhateverCarriesIt) {
  Bytes record = avcc({h264Sps(66, 45, 36, 0, vui(255, 16, 11, 1, 50))});
  Bytes tag = cat({{0x17, 0, 0, 0, 0}, record});
  bool configured = false;
  StreamInfo flv = flv::videoTagStream(ByteReader(tag.data(), tag.size()), configured);
  EXPECT_TRUE(configured);
  EXPECT_EQ(flv.width, 720u);
  EXPECT_EQ(flv.darNum, 20u);
  EXPECT_EQ(flv.darDen, 11u);

  Bytes avcC = cat({be(record.size() + 8, 4), text("avcC"), record});
  Bytes entry = cat({Bytes(8 + 70, 0), avcC});  // the common and visual fields
  Bytes stsd = cat({Bytes(4, 0), be(1, 4), be(entry.size() + 8, 4), text("avc1"), entry});
  SampleEntry e;
  ASSERT_TRUE(readFirstSampleEntry(ByteReader(stsd.data(), stsd.size()), boxType("vide"), e));
  EXPECT_EQ(e.parH, 16u);
  EXPECT_EQ(e.parV, 11u);
}

}  // namespace
}  // namespace qrn::test
