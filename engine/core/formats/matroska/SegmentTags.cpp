#include "SegmentTags.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../../Tags.h"
#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// The level of a Tag without a TargetTypeValue: album, movie, episode.
constexpr uint64_t kAlbumLevel = 50;
// Tags and SimpleTags read at most from one Tags element.
constexpr int kMaxTags = 256;
constexpr int kMaxSimpleTags = 256;

// SimpleTag names where they differ from ours (TITLE, ARTIST, ALBUM,
// GENRE, COMPOSER, COMMENT are ours already).
constexpr TagName kSimpleTagNames[] = {
    {"PART_NUMBER", kTagTrack},     {"TOTAL_PARTS", kTagTrackTotal}, {"DATE_RELEASED", kTagDate},
    {"DATE_RECORDED", kTagDate},    {"DESCRIPTION", kTagComment},    {"ENCODER_SETTINGS", kTagEncoderOptions},
};
// The per-track length mkvmerge and ffmpeg write.
constexpr const char* kDurationName = "DURATION";

struct Tag {
  uint64_t level = kAlbumLevel;
  bool targeted = false;       // aimed at a track, edition, chapter or attachment
  std::vector<std::pair<std::string, std::string>> values;
};

void readTargets(ByteReader r, Tag& tag) {
  EbmlElement e;
  while (nextEbmlElement(r, e) && !e.unknownSize) {
    if (e.id == mkv::kTargetTypeValue) tag.level = ebmlUint(e.body);
    // UID 0 stands for "all of them", the same as no UID.
    bool uid = e.id == mkv::kTagTrackUid || e.id == mkv::kTagEditionUid || e.id == mkv::kTagChapterUid ||
               e.id == mkv::kTagAttachmentUid;
    if (uid && ebmlUint(e.body) != 0) tag.targeted = true;
  }
}

Tag readTag(ByteReader r) {
  Tag tag;
  EbmlElement e;
  int simple = 0;
  while (nextEbmlElement(r, e) && !e.unknownSize) {
    if (e.id == mkv::kTargets) readTargets(e.body, tag);
    if (e.id != mkv::kSimpleTag || ++simple > kMaxSimpleTags) continue;
    std::string name, value;
    EbmlElement v;
    ByteReader s = e.body;
    // Nested SimpleTags qualify their parent (sort names and the like) and
    // are left out.
    while (nextEbmlElement(s, v) && !v.unknownSize) {
      if (v.id == mkv::kTagName) name = ebmlString(v.body);
      if (v.id == mkv::kTagString) value = ebmlText(v.body);
    }
    if (!name.empty()) tag.values.emplace_back(name, value);
  }
  return tag;
}

// Up to maxDigits decimal digits at p, moving p past them; false when none.
bool clockField(const char*& p, unsigned maxDigits, double& value) {
  unsigned n = 0;
  for (value = 0; n < maxDigits && *p >= '0' && *p <= '9'; ++p, ++n) value = value * 10 + (*p - '0');
  return n > 0;
}

// "H:MM:SS" with an optional fraction of a second ("00:01:02.500000000"), in
// seconds; negative when the text is not that form. Read by hand: a scanf
// float would also take signs, exponents and "nan".
double clockSeconds(const std::string& text) {
  const char* p = text.c_str();
  double h, m, s, fraction = 0;
  if (!clockField(p, 9, h) || *p++ != ':' || !clockField(p, 2, m) || *p++ != ':' || !clockField(p, 2, s))
    return -1;
  if (*p == '.')
    for (double scale = 0.1; *++p >= '0' && *p <= '9'; scale /= 10) fraction += (*p - '0') * scale;
  if (*p || m >= 60 || s >= 60) return -1;
  return h * 3600 + m * 60 + s + fraction;
}

}  // namespace

double readSegmentTags(ByteReader tagsBody, MediaInfo& info) {
  std::vector<Tag> tags;
  EbmlElement e;
  while (nextEbmlElement(tagsBody, e) && !e.unknownSize && tags.size() < size_t(kMaxTags))
    if (e.id == mkv::kTag) tags.push_back(readTag(e.body));
  // The first value of a key wins: album or movie level first, then the
  // other file-level tags.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& tag : tags) {
      if (tag.targeted || (tag.level == kAlbumLevel) != (pass == 0)) continue;
      for (const auto& [name, value] : tag.values) addTag(info, kSimpleTagNames, name, value);
    }
  double longest = -1;
  for (const auto& tag : tags)
    for (const auto& [name, value] : tag.values)
      if (tag.targeted && name == kDurationName) longest = std::max(longest, clockSeconds(value));
  return longest;
}

}  // namespace qrn
