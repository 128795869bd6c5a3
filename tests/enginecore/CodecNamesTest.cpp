// Codec names of four-character codes and WAVE format tags: one table each,
// shared by AVI, ASF, MOV/MP4 and Matroska's compatibility modes; a code
// the tables lack is shown as it is.
#include <gtest/gtest.h>

#include "core/formats/common/VideoCodes.h"
#include "core/formats/riff/WaveFormat.h"

namespace qrn {
namespace {

// The table mixes codes that must be found with near misses that must not: "rle" lacks its
// trailing space, "RLE " differs only in case, "apchX" has a fifth character and "" has none. All
// four must give a null codec, so the lookup has to match exactly four characters,
// case-sensitively.
TEST(VideoCodes, NamesAndProfilesByCode) {
  const struct {
    const char* code;
    const char* codec;  // null: not in the table
    const char* profile;
  } cases[] = {
      {"dvsd", "DV", ""},         {"dv25", "DV", ""},              {"dv50", "DV", "DVCPRO50"},
      {"dvh1", "DV", "DVCPRO HD"}, {"apco", "ProRes", "Proxy"},    {"apcs", "ProRes", "LT"},
      {"apcn", "ProRes", "422"},  {"apch", "ProRes", "HQ"},        {"ap4h", "ProRes", "4444"},
      {"ap4x", "ProRes", "4444 XQ"}, {"AVdn", "VC-3", "DNxHD"},    {"AVdh", "VC-3", "DNxHR"},
      {"ULRG", "Ut Video", "RGB"}, {"ULRA", "Ut Video", "RGB"},    {"ULY0", "Ut Video", "4:2:0"},
      {"ULY2", "Ut Video", "4:2:2"}, {"ULY4", "Ut Video", "4:4:4"}, {"ULH0", "Ut Video", "4:2:0"},
      {"rle ", "QuickTime RLE", ""}, {"s263", "H.263", ""},        {"h263", "H.263", ""},
      {"FFV1", "FFV1", ""},       {"HFYU", "HuffYUV", ""},         {"MJPG", "MJPEG", ""},
      {"XVID", "MPEG-4 Visual", ""}, {"DIVX", "MPEG-4 Visual", ""}, {"DX50", "MPEG-4 Visual", ""},
      {"FMP4", "MPEG-4 Visual", ""}, {"cvid", "Cinepak", ""},      {"avc1", "H.264", ""},
      {"rle", nullptr, ""},       {"RLE ", nullptr, ""},           {"ZZZZ", nullptr, ""},
      {"apchX", nullptr, ""},     {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    // One loop runs every case, so each failure is labelled with the code being looked up.
    SCOPED_TRACE(c.code);
    VideoCodeName name = videoCodeName(c.code);
    if (!c.codec) {
      EXPECT_EQ(name.codec, nullptr);
      continue;
    }
    // A failed ASSERT ends the test here, before EXPECT_STREQ could read a null codec name.
    ASSERT_NE(name.codec, nullptr);
    EXPECT_STREQ(name.codec, c.codec);
    // Codes with no profile must give an empty string, not a null pointer.
    EXPECT_STREQ(name.profile, c.profile);
  }
}

// The compression field of a BITMAPINFOHEADER (a little-endian code).
TEST(VideoCodes, BitmapCompression) {
  // named is what nameBitmapCompression must return. codec and profile are what it must leave in
  // the StreamInfo either way.
  const struct {
    uint32_t compression;
    const char* codec;
    const char* profile;
    bool named;
  } cases[] = {
      {0, "Uncompressed RGB", "", true},
      {fourCc("ULY2"), "Ut Video", "4:2:2", true},
      {fourCc("XVID"), "MPEG-4 Visual", "", true},
      {fourCc("QZ12"), "QZ12", "", false},
  };
  for (const auto& c : cases) {
    StreamInfo s;
    // Compression 0 is named "Uncompressed RGB" although it is no four-character code. An unknown
    // code such as QZ12 still gets its four characters as the codec name, but the call returns
    // false.
    EXPECT_EQ(nameBitmapCompression(c.compression, s), c.named) << c.codec;
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.profile, c.profile);
  }
}

// Several tags may share one name: 0x0040, 0x0045 and 0x0064 all give "G.726 ADPCM". A tag not in
// the table is shown as "format 0x" followed by four upper-case hex digits, here "format 0x7777".
TEST(WaveFormatTags, CodecNames) {
  const struct {
    uint16_t tag;
    const char* codec;
  } cases[] = {
      {0x0001, "PCM"},          {0x0002, "MS ADPCM"},        {0x0011, "IMA ADPCM"},
      {0x0017, "OKI ADPCM"},    {0x0020, "Yamaha ADPCM"},    {0x0031, "GSM"},
      {0x0040, "G.726 ADPCM"},  {0x0045, "G.726 ADPCM"},     {0x0064, "G.726 ADPCM"},
      {0x0065, "G.722"},        {0x028F, "G.722"},           {0x0061, "IMA ADPCM (DK4)"},
      {0x0062, "IMA ADPCM (DK3)"}, {0x0200, "Creative ADPCM"}, {0x0055, "MP3"},
      {0x7777, "format 0x7777"},
  };
  for (const auto& c : cases) {
    WaveFormat f;
    // Only the tag changes from case to case, and channels and rate stay fixed, so the name can
    // depend only on the tag.
    f.formatTag = c.tag;
    f.channels = 1;
    f.sampleRate = 8000;
    EXPECT_EQ(waveFormatStream(f).codec, c.codec) << c.tag;
  }
}

}  // namespace
}  // namespace qrn
