// The tag vocabulary shared by every container, and the text decoders that
// bring tag values to UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Tags.h"
#include "core/Text.h"

namespace qrn {
namespace {

using TagList = std::vector<std::pair<std::string, std::string>>;

TEST(CanonicalTagKey, FoldsEachContainersNames) {
  const struct {
    const char* key;
    const char* want;
  } cases[] = {
      {"TITLE", "title"}, {"TIT2", "title"}, {"INAM", "title"}, {"\xC2\xA9nam", "title"},
      {"ALBUMARTIST", "album_artist"}, {"Album Artist", "album_artist"}, {"aART", "album_artist"},
      {"TRACKNUMBER", "track"}, {"TRCK", "track"}, {"trkn", "track"}, {"TOTALTRACKS", "tracktotal"},
      {"DISCNUMBER", "disc"}, {"TPOS", "disc"}, {"DATE_RELEASED", "date"}, {"TYER", "date"},
      {"ICRD", "date"}, {"TCON", "genre"}, {"TCOM", "composer"}, {"ICMT", "comment"},
      // Technical keys are never shown.
      {"encoder", ""}, {"ENCODER", ""}, {"ISFT", ""}, {"TSSE", ""}, {"handler_name", ""},
      {"creation_time", ""}, {"major_brand", ""}, {"compatible_brands", ""},
      {"_STATISTICS_WRITING_APP", ""}, {"BPS", ""}, {"NUMBER_OF_FRAMES", ""},
      // Everything else keeps its own name, in lower case.
      {"CONDUCTOR", "conductor"}, {"ReplayGain_Track_Gain", "replaygain_track_gain"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalTagKey(c.key), c.want) << c.key;
}

TEST(AddTag, FirstSourceWinsAndEmptyValuesAreSkipped) {
  MediaInfo info;
  addTag(info, "TIT2", "From ID3v2, the long title");
  addTag(info, "title", "From ID3v1");
  addTag(info, "artist", "  ");
  addTag(info, "album", std::string("Padded\0\0", 8));
  addTag(info, "encoder", "Lavf");
  addTag(info, "ARTIST", "Someone");
  const TagList want = {{"title", "From ID3v2, the long title"}, {"album", "Padded"}, {"artist", "Someone"}};
  EXPECT_EQ(info.tags, want);
}

TEST(ReportTags, FixedOrderTotalsAndTheRestAfter) {
  const struct {
    const char* name;
    TagList tags;
    TagList want;
  } cases[] = {
      {"fixed order",
       {{"conductor", "C"}, {"comment", "Hi"}, {"album_artist", "AA"}, {"title", "T"}, {"artist", "A"}},
       {{"title", "T"}, {"artist", "A"}, {"album artist", "AA"}, {"comment", "Hi"}, {"conductor", "C"}}},
      {"totals join their numbers",
       {{"disctotal", "2"}, {"track", "3"}, {"tracktotal", "12"}, {"disc", "1"}},
       {{"track", "3/12"}, {"disc", "1/2"}}},
      {"a number with its total keeps it", {{"track", "3/12"}, {"tracktotal", "99"}}, {{"track", "3/12"}}},
      {"a total alone is not shown", {{"tracktotal", "12"}, {"genre", "Jazz"}}, {{"genre", "Jazz"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo info;
    info.tags = c.tags;
    EXPECT_EQ(reportTags(info), c.want);
  }
}

TEST(Id3Genres, ByIndex) {
  EXPECT_STREQ(id3GenreName(0), "Blues");
  EXPECT_STREQ(id3GenreName(52), "Electronic");
  EXPECT_STREQ(id3GenreName(79), "Hard Rock");
  EXPECT_EQ(id3GenreName(255), nullptr);
}

TEST(ImageTypeOf, BySignature) {
  const struct {
    std::string bytes;
    const char* want;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0", "JPEG"}, {"\x89PNG\r\n\x1A\n", "PNG"}, {"GIF89a", "GIF"}, {"BM\x10\x00", "BMP"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "WebP"}, {"\xFF\xD8", "image"}, {"", "image"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(imageTypeOf(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.want);
}

std::string utf16(const std::string& bytes, bool bigEndian) {
  return utf16ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bigEndian);
}

TEST(Utf16ToUtf8, BothByteOrdersSurrogatesAndDamage) {
  const struct {
    const char* name;
    std::string bytes;
    bool bigEndian;
    std::string want;
  } cases[] = {
      {"ASCII little-endian", std::string("H\0i\0", 4), false, "Hi"},
      {"ASCII big-endian", std::string("\0H\0i", 4), true, "Hi"},
      {"Japanese", std::string("\xE5\x65\x2C\x67", 4), false, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"Latin-1 accent", std::string("\xE9\0", 2), false, "\xC3\xA9"},
      {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},
      {"lone high surrogate", std::string("\x3D\xD8" "A\0", 4), false, "\xEF\xBF\xBD" "A"},
      {"lone low surrogate", std::string("\x00\xDE", 2), false, "\xEF\xBF\xBD"},
      {"stops at zero", std::string("A\0\0\0B\0", 6), false, "A"},
      {"odd last byte", std::string("A\0B", 3), false, "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16(c.bytes, c.bigEndian), c.want) << c.name;
}

TEST(Utf8OrLatin1, ValidUtf8StaysElseLatin1) {
  const struct {
    const char* name;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"ASCII", "Sine", "Sine"},
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Latin-1", "Caf\xE9", "Caf\xC3\xA9"},
      {"overlong slash is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"cut sequence is not UTF-8", "\xE6\x97", "\xC3\xA6\xC2\x97"},
      {"zero ends the text", std::string("Tone\0junk", 9), "Tone"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8OrLatin1(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.want) << c.name;
  EXPECT_EQ(utf8OrLatin1(nullptr, 0), "");
}

}  // namespace
}  // namespace qrn
