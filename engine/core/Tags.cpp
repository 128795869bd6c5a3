/*
 * Maps each container's own tag names onto one set of keys and drops the technical ones. It
 * collects tags into MediaInfo so that the first source to give a key keeps it, and orders them
 * for the report. A TagBlock gathers one source's fields first, so that a field repeated inside
 * that source joins its values with "; " instead of losing all but the first. reportTags reads the
 * finished list and puts kTagOrder's keys first.
 */
#include "Tags.h"

#include "formats/tags/TextDecoding.h"

namespace qrn {

namespace {

// The technical keys, and the names other tools give the same things when
// they write them as free-form tags (ffmpeg's handler, brand and vendor
// names among them).
constexpr const char* kTechnicalKeys[] = {
    kTagEncoder, kTagEncodedBy, kTagEncoderOptions, kTagCreationTime, kTagDuration, kTagDevice,
    kTagGeolocation, kTagIdentifier, kTagStreamFormat, kTagBroadcast, kTagPlayerData, kTagEditHistory,
    "encoding", "handler", "handler_name", "major_brand", "minor_version", "compatible_brands", "vendor",
    "vendor_id",
};

// Muxer statistics, one set per track (mkvmerge's _STATISTICS_WRITING_APP,
// BPS, NUMBER_OF_FRAMES ...).
constexpr const char* kStatisticsPrefix = "_statistics";
constexpr const char* kStatisticsKeys[] = {"bps", "number_of_frames", "number_of_bytes"};

// Ends a name that stands for a family of names.
constexpr char kFamilyMark = '*';

// Linear search with an exact, case-sensitive compare; it finds stored keys because addTag
// lower-cases them.
const std::string* findTag(const MediaInfo& info, const std::string& key) {
  for (const auto& [k, v] : info.tags)
    if (k == key) return &v;
  return nullptr;
}

// The value without the trailing zeros and blanks some writers pad it with.
std::string_view trimmed(std::string_view value) {
  // Only trailing NULs and spaces go; leading blanks are kept.
  size_t n = value.size();
  while (n > 0 && (value[n - 1] == '\0' || value[n - 1] == ' ')) --n;
  return value.substr(0, n);
}

// "3" with total "12" gives "3/12"; a number that already has its total
// keeps it.
std::string withTotal(const std::string& number, const std::string* total) {
  // "3/10" with total "12" stays "3/10"; with no total, "3" stays "3".
  if (!total || number.find('/') != std::string::npos) return number;
  return number + "/" + *total;
}

}  // namespace

// The first matching entry wins, so a table lists exact names before a family that would also
// match them.
const char* findTagName(TagNames table, std::string_view name) {
  for (size_t i = 0; i < table.count; ++i) {
    std::string_view pattern = table.names[i].name, candidate = name;
    // A family of names by their start.
    if (!pattern.empty() && pattern.back() == kFamilyMark) {
      pattern.remove_suffix(1);
      candidate = name.substr(0, pattern.size());
    }
    if (equalsIgnoringCase(candidate, pattern)) return table.names[i].key;
  }
  return nullptr;
}

std::string_view tagKeyOf(TagNames table, std::string_view name) {
  const char* key = findTagName(table, name);
  return key ? std::string_view(key) : name;
}

bool isTechnicalTagKey(std::string_view key) {
  for (const char* k : kTechnicalKeys)
    if (equalsIgnoringCase(key, k)) return true;
  for (const char* k : kStatisticsKeys)
    if (equalsIgnoringCase(key, k)) return true;
  // A key shorter than the prefix is compared whole against it and so never matches.
  std::string_view prefix = kStatisticsPrefix;
  return equalsIgnoringCase(key.substr(0, prefix.size()), prefix);
}

// Exact compare, so it expects keys already lower-cased.
bool isReportKey(const std::string& key) {
  for (const char* k : kTagOrder)
    if (key == k) return true;
  return key == kTagTrackTotal || key == kTagDiscTotal;
}

void addTag(MediaInfo& info, std::string_view key, std::string_view value) {
  // The technical check ignores case, so it can run before lower-casing.
  if (key.empty() || isTechnicalTagKey(key)) return;
  std::string name = lowerAscii(key);
  value = trimmed(value);
  // An empty value is skipped before the duplicate check, so it never blocks a later source's
  // value.
  if (value.empty() || findTag(info, name)) return;
  info.tags.emplace_back(name, std::string(value));
}

void addTag(MediaInfo& info, TagNames table, std::string_view name, std::string_view value) {
  addTag(info, tagKeyOf(table, name), value);
}

void joinTagValue(std::string& joined, std::string_view value) {
  value = trimmed(value);
  if (value.empty()) return;
  // "<=" lets the loop run once over an empty joined. For joined "A; B" and value "B", it checks
  // the pieces "A" and "B", finds "B" and adds nothing.
  for (size_t at = 0; at <= joined.size();) {
    size_t end = joined.find(kTagValueSeparator, at);
    if (end == std::string::npos) end = joined.size();
    if (std::string_view(joined).substr(at, end - at) == value) return;
    at = end + std::string_view(kTagValueSeparator).size();
  }
  if (!joined.empty()) joined += kTagValueSeparator;
  joined += value;
}

void TagBlock::add(std::string_view key, std::string_view value, std::string_view field) {
  if (key.empty() || isTechnicalTagKey(key)) return;
  std::string name = lowerAscii(key);
  std::string from = lowerAscii(field.empty() ? key : field);
  // A key already taken by another field (DATE first, then YEAR) returns without joining.
  for (Entry& e : tags_) {
    if (e.key != name) continue;
    if (e.field == from) joinTagValue(e.value, value);
    return;
  }
  std::string joined;
  joinTagValue(joined, value);
  // A field whose values were all empty adds no entry, so a later non-empty one can still create
  // it.
  if (!joined.empty()) tags_.push_back({name, from, joined});
}

void TagBlock::add(TagNames table, std::string_view name, std::string_view value) {
  // The container's name becomes the field, so two names that map to one key stay apart.
  add(tagKeyOf(table, name), value, name);
}

void TagBlock::addTo(MediaInfo& info) const {
  // A key some earlier source already gave keeps that source's value.
  for (const Entry& e : tags_) addTag(info, e.key, e.value);
}

std::vector<std::pair<std::string, std::string>> reportTags(const MediaInfo& info) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* key : kTagOrder) {
    const std::string* value = findTag(info, key);
    if (!value) continue;
    std::string label = key;
    if (label == kTagAlbumArtist) label = "album artist";
    std::string text = *value;
    if (label == kTagTrack) text = withTotal(text, findTag(info, kTagTrackTotal));
    if (label == kTagDisc) text = withTotal(text, findTag(info, kTagDiscTotal));
    out.emplace_back(label, text);
  }
  // Report keys and both totals were handled above, so they are not printed twice.
  for (const auto& [key, value] : info.tags)
    if (!isReportKey(key)) out.emplace_back(key, value);
  return out;
}

}  // namespace qrn
