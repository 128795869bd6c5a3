// Matroska and WebM layouts built in memory: unknown-size segments and
// clusters (live recordings), display sizes, timecode scales, frame rates
// from block times, and sizes that point past the data.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Analyze.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kUnknownSize = ~0ull;

Bytes idBytes(uint32_t id) {
  Bytes b;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (id >> shift || !b.empty()) b.push_back(static_cast<uint8_t>(id >> shift));
  return b;
}

// An element with an 8-byte size field (all ones: unknown size).
Bytes el(uint32_t id, const Bytes& body, uint64_t size) {
  Bytes b = idBytes(id);
  b.push_back(0x01);
  uint64_t v = size == kUnknownSize ? 0x00FFFFFFFFFFFFFFull : size;
  for (int shift = 48; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes el(uint32_t id, const Bytes& body) { return el(id, body, body.size()); }
Bytes el(uint32_t id, std::initializer_list<Bytes> children) {
  Bytes body;
  for (const auto& c : children) body.insert(body.end(), c.begin(), c.end());
  return el(id, body);
}
Bytes uintEl(uint32_t id, uint64_t v) {
  Bytes b;
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  return el(id, b);
}
Bytes floatEl(uint32_t id, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Bytes b;
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(bits >> shift));
  return el(id, b);
}
Bytes strEl(uint32_t id, const char* s) { return el(id, Bytes(s, s + std::strlen(s))); }
Bytes block(int16_t time) {
  return el(0xA3, Bytes{0x81, static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time), 0x80, 0, 0});
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes header(const char* docType) { return el(0x1A45DFA3, {uintEl(0x4286, 1), strEl(0x4282, docType)}); }
Bytes info(uint64_t scale, double duration) { return el(0x1549A966, {uintEl(0x2AD7B1, scale), floatEl(0x4489, duration)}); }
Bytes tracks(std::initializer_list<Bytes> entries) { return el(0x1654AE6B, entries); }
Bytes video(const char* codec, Bytes extra, Bytes videoFields) {
  return el(0xAE, {uintEl(0xD7, 1), uintEl(0x83, 1), strEl(0x86, codec), extra, el(0xE0, videoFields)});
}

struct Case {
  const char* name;
  Bytes file;
  const char* container;
  double duration;
  const char* codec;
  uint32_t width, height, darNum, darDen;
  double frameRate;
};

TEST(Matroska, LayoutsAndFields) {
  const Case cases[] = {
      {"unknown-size segment and cluster; rate from block times",
       cat({header("webm"),
            el(0x18538067,
               cat({info(1000000, 2000.0), tracks({video("V_VP9", {}, cat({uintEl(0xB0, 320), uintEl(0xBA, 240)}))}),
                    el(0x1F43B675, cat({uintEl(0xE7, 0), block(0), block(80), block(40), block(120)}), kUnknownSize)}),
               kUnknownSize)}),
       "WebM", 2.0, "VP9", 320, 240, 4, 3, 25.0},
      {"display size in aspect units; default duration",
       cat({header("matroska"),
            el(0x18538067, {info(1000000, 1000.0),
                            tracks({video("V_MPEG4/ISO/AVC", uintEl(0x23E383, 33366666),
                                          cat({uintEl(0xB0, 160), uintEl(0xBA, 120), uintEl(0x54B0, 16),
                                               uintEl(0x54BA, 9), uintEl(0x54B2, 3)}))})})}),
       "Matroska", 1.0, "H.264", 160, 120, 16, 9, 29.97},
      {"timecode scale of 100 us",
       cat({header("matroska"),
            el(0x18538067, {info(100000, 5000.0), tracks({video("V_MPEG2", uintEl(0x23E383, 40000000),
                                                                 cat({uintEl(0xB0, 720), uintEl(0xBA, 576)}))})})}),
       "Matroska", 0.5, "MPEG-2 Video", 720, 576, 5, 4, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_TRUE(mi.recognised);
    EXPECT_EQ(mi.container, c.container);
    EXPECT_NEAR(mi.duration, c.duration, 1e-6);
    ASSERT_EQ(mi.streams.size(), 1u);
    const StreamInfo& s = mi.streams[0];
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.darNum, c.darNum);
    EXPECT_EQ(s.darDen, c.darDen);
    EXPECT_NEAR(s.frameRate, c.frameRate, 0.01);
  }
}

TEST(Matroska, AudioTrackFields) {
  Bytes entry = el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 2), strEl(0x86, "A_AAC"), el(0x63A2, Bytes{0x11, 0x90}),
                          el(0xE1, {floatEl(0xB5, 48000.0), uintEl(0x9F, 6), uintEl(0x6264, 16)})});
  MemoryFile file(cat({header("matroska"), el(0x18538067, {info(1000000, 10.0), tracks({entry})})}));
  MediaInfo mi = analyzeMedia(file, 0);
  ASSERT_EQ(mi.streams.size(), 1u);
  EXPECT_EQ(mi.streams[0].kind, StreamKind::Audio);
  EXPECT_EQ(mi.streams[0].codec, "AAC LC");
  EXPECT_EQ(mi.streams[0].sampleRate, 48000u);
  EXPECT_EQ(mi.streams[0].channels, 6u);
  EXPECT_EQ(mi.streams[0].bitDepth, 0u);  // not a sample format of a lossy codec
}

// Sizes beyond the data and foreign doc types: partial results or a refusal,
// never a read outside the data.
TEST(Matroska, DamagedSizesAndForeignDocTypes) {
  Bytes huge = el(0xAE, cat({uintEl(0xD7, 1), uintEl(0x83, 1), strEl(0x86, "V_VP8")}), 0x00FFFFFFFFFFFF00ull);
  const struct {
    const char* name;
    Bytes file;
    bool matroska;
    size_t streams;
  } cases[] = {
      {"track entry larger than the file", cat({header("webm"), el(0x18538067, {info(1000000, 1.0), tracks({huge})})}),
       true, 1},
      {"segment larger than the file",
       cat({header("webm"), el(0x18538067, info(1000000, 1.0), 0x00FFFFFFFFFFFF00ull)}), true, 0},
      // Unknown size is only legal for segments and clusters; the list is
      // still read up to the end of the data.
      {"unknown size on a track list", cat({header("webm"), el(0x18538067, {el(0x1654AE6B, huge, kUnknownSize)})}),
       true, 1},
      {"foreign doc type", cat({header("notmkv"), el(0x18538067, {info(1000000, 1.0)})}), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo mi = analyzeMedia(file, 0);
    EXPECT_EQ(mi.container == "WebM", c.matroska);
    if (c.matroska) EXPECT_EQ(mi.streams.size(), c.streams);
  }
}

// Durations a damaged Info gives (a tiny or huge float) stay unknown rather
// than feeding a bit rate or a clock of absurd size.
TEST(Matroska, ImplausibleDurationsStayUnknown) {
  for (double duration : {1e-30, -5.0, 1e30}) {
    SCOPED_TRACE(duration);
    MemoryFile file(cat({header("webm"), el(0x18538067, {info(1000000, duration)})}));
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_TRUE(mi.recognised);
    EXPECT_LT(mi.duration, 0);
  }
}

}  // namespace
}  // namespace qrn::test
