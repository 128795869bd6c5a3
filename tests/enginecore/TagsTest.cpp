// The tag vocabulary shared by every container: the rule for technical
// keys, containers' tables of names, the first source winning, and the
// order and labels of the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Tags.h"

namespace qrn {
namespace {

using TagList = std::vector<std::pair<std::string, std::string>>;

TEST(TechnicalTagKeys, DecidedOnceForEveryContainer) {
  const struct {
    const char* key;
    bool technical;
  } cases[] = {
      // The technical keys every container maps its own names into.
      {kTagEncoder, true}, {kTagEncodedBy, true}, {kTagCreationTime, true}, {kTagDevice, true},
      {kTagStreamFormat, true}, {kTagPlayerData, true},
      // ffmpeg's names for the same, as free-form tags carry them, in any case.
      {"ENCODER", true}, {"handler_name", true}, {"major_brand", true}, {"compatible_brands", true},
      {"minor_version", true}, {"vendor_id", true},
      // Muxer statistics.
      {"_STATISTICS_WRITING_APP", true}, {"BPS", true}, {"NUMBER_OF_FRAMES", true}, {"number_of_bytes", true},
      // What the file holds.
      {kTagTitle, false}, {kTagTrackTotal, false}, {"conductor", false}, {"ReplayGain_Track_Gain", false},
      {"encoder_name", false}, {"statistics", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTechnicalTagKey(c.key), c.technical) << c.key;
}

TEST(TagNames, AContainersNameAsOurKey) {
  constexpr TagName kTable[] = {{"TRACKNUMBER", kTagTrack}, {"\xC2\xA9" "ART", kTagArtist}, {"ISFT", kTagEncoder},
                                {"WM/MediaIs*", kTagBroadcast}};
  const struct {
    const char* name;
    const char* want;  // the key it is kept under
  } cases[] = {
      {"TRACKNUMBER", "track"}, {"tracknumber", "track"}, {"\xC2\xA9" "art", "artist"}, {"isft", "encoder"},
      // A family of names by their start.
      {"WM/MediaIsLive", "broadcast"}, {"wm/mediaisrepeat", "broadcast"}, {"WM/MediaI", "WM/MediaI"},
      // Names the table lacks keep their own.
      {"CONDUCTOR", "CONDUCTOR"}, {"TRACK", "TRACK"},
  };
  for (const auto& c : cases) EXPECT_EQ(tagKeyOf(kTable, c.name), c.want) << c.name;
  MediaInfo info;
  addTag(info, kTable, "TrackNumber", "3");
  addTag(info, kTable, "ISFT", "Encoder 1.0");
  addTag(info, kTable, "Conductor", "C");
  const TagList want = {{"track", "3"}, {"conductor", "C"}};
  EXPECT_EQ(info.tags, want);
}

TEST(AddTag, FirstSourceWinsAndEmptyValuesAreSkipped) {
  MediaInfo info;
  addTag(info, "Title", "From ID3v2, the long title");
  addTag(info, "title", "From ID3v1");
  addTag(info, "artist", "  ");
  addTag(info, "album", std::string("Padded\0\0", 8));
  addTag(info, "encoder", "Lavf");
  addTag(info, "ARTIST", "Someone");
  const TagList want = {{"title", "From ID3v2, the long title"}, {"album", "Padded"}, {"artist", "Someone"}};
  EXPECT_EQ(info.tags, want);
}

// One source's fields met again join their values with "; " (a value once);
// another field of the source that maps to the same key, or a later source,
// does not.
TEST(TagBlock, RepeatedFieldsJoinOtherSourcesDoNot) {
  MediaInfo info;
  addTag(info, "album", "From an earlier source");
  TagBlock block;
  block.add("ARTIST", "First");
  block.add("artist", std::string("Second\0", 7));
  block.add("Artist", "First");
  block.add("artist", " ");
  block.add("date", "2019", "DATE");
  block.add("date", "2011", "YEAR");
  block.add("album", "Later");
  block.add("encoder", "Lavf");
  block.add("genre", "Jazz");
  block.add("GENRE", "Blues");
  block.addTo(info);
  const TagList want = {{"album", "From an earlier source"}, {"artist", "First; Second"}, {"date", "2019"},
                        {"genre", "Jazz; Blues"}};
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

}  // namespace
}  // namespace qrn
