// Tags: the one vocabulary of tag keys that every container's names map
// into (each container keeps its table of names beside its parser), the rule
// that decides which keys are technical, and the order and labels in which
// the report prints tags.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MediaInfo.h"

namespace qrn {

// The keys the report places first, in the order it prints them.
inline constexpr const char* kTagTitle = "title";
inline constexpr const char* kTagArtist = "artist";
inline constexpr const char* kTagAlbumArtist = "album_artist";
inline constexpr const char* kTagAlbum = "album";
inline constexpr const char* kTagTrack = "track";
inline constexpr const char* kTagDisc = "disc";
inline constexpr const char* kTagDate = "date";
inline constexpr const char* kTagGenre = "genre";
inline constexpr const char* kTagComposer = "composer";
inline constexpr const char* kTagComment = "comment";
inline constexpr const char* kTagOrder[] = {
    kTagTitle, kTagArtist, kTagAlbumArtist, kTagAlbum,    kTagTrack,
    kTagDisc,  kTagDate,   kTagGenre,       kTagComposer, kTagComment,
};
// Totals that are printed with their number ("3/12"), never on their own.
inline constexpr const char* kTagTrackTotal = "tracktotal";
inline constexpr const char* kTagDiscTotal = "disctotal";

// Technical keys: how the file was made, not what it holds; never shown.
inline constexpr const char* kTagEncoder = "encoder";                // the software that wrote the file
inline constexpr const char* kTagEncodedBy = "encoded_by";           // who encoded it
inline constexpr const char* kTagEncoderOptions = "encoder_options"; // settings, VBR flags
inline constexpr const char* kTagCreationTime = "creation_time";     // when the file was written
inline constexpr const char* kTagDuration = "duration";              // a length repeated as text
inline constexpr const char* kTagDevice = "device";                  // camera, recorder, host
inline constexpr const char* kTagGeolocation = "geolocation";        // where it was recorded, as coordinates
inline constexpr const char* kTagIdentifier = "identifier";          // content, disc and store identifiers
inline constexpr const char* kTagStreamFormat = "stream_format";     // codec, size, rate repeated as text
inline constexpr const char* kTagBroadcast = "broadcast";            // a TV recording's station and flags
inline constexpr const char* kTagPlayerData = "player_data";         // gapless and loudness data for players
inline constexpr const char* kTagEditHistory = "edit_history";       // how often and how it was edited

// One entry of a container's table of its own tag names: the name (compared
// without regard to case; a name ending in '*' stands for every name that
// starts with what comes before it) and the key of ours it stands for: a
// report key, a total, a technical key or another plain name.
struct TagName {
  const char* name;
  const char* key;
};

// A container's table of names, as the look-ups below take it.
struct TagNames {
  template <size_t N>
  constexpr TagNames(const TagName (&table)[N]) : names(table), count(N) {}
  const TagName* names;
  size_t count;
};

// The key for name in a container's table (its first entry that matches);
// null when the table lacks it.
const char* findTagName(TagNames table, std::string_view name);

// The key a container's name is kept under: its table's key, else the name
// itself (addTag lower-cases it).
std::string_view tagKeyOf(TagNames table, std::string_view name);

// True for the technical keys above and the other tools' names for the same
// things (handler and brand names, muxer statistics): keys that describe
// how the file was made and are never shown. Compared in lower case.
bool isTechnicalTagKey(std::string_view key);

// True for kTagOrder's keys and the totals: the tags the report places
// first, in their fixed order.
bool isReportKey(const std::string& key);

// Adds a UTF-8 tag under key, in lower case. Empty values (after trailing
// zeros and blanks are trimmed), technical keys and keys already present are
// skipped: the first source wins, so parsers add their richest source first.
void addTag(MediaInfo& info, std::string_view key, std::string_view value);

// Adds a tag under the key a container's table gives its name.
void addTag(MediaInfo& info, TagNames table, std::string_view name, std::string_view value);

// Between the values of a field that one source gives several of (two
// ARTIST comments, NUL-separated values, several data atoms of an item).
inline constexpr const char* kTagValueSeparator = "; ";

// Adds value to joined after kTagValueSeparator; an empty value (after
// trailing zeros and blanks are trimmed) or one joined already is left out.
void joinTagValue(std::string& joined, std::string_view value);

// The tags of one source (a tag block), gathered before they join the
// file's: a field met again within the source (two ARTIST comments, a frame
// repeated) adds its value to the first rather than being dropped as a
// later source's would be. Two fields of the source that map to one key
// (DATE and YEAR) do not join: the first found wins, as between sources.
class TagBlock {
 public:
  // Same rules as addTag: lower-cased key, technical keys and empty values
  // left out. field: the source's own name for it (case aside), empty when
  // it is the key.
  void add(std::string_view key, std::string_view value, std::string_view field = {});
  void add(TagNames table, std::string_view name, std::string_view value);
  // Each key through addTag: a key an earlier source gave keeps its value.
  void addTo(MediaInfo& info) const;

 private:
  struct Entry {
    std::string key, field, value;
  };
  std::vector<Entry> tags_;
};

// The tags as the report prints them, as (label, value): kTagOrder's keys in
// that order ("album artist" for album_artist), track and disc with their
// totals, then every other key in the order found.
std::vector<std::pair<std::string, std::string>> reportTags(const MediaInfo& info);

}  // namespace qrn
