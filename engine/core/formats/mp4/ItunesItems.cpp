// iTunes items under meta/ilst: text in UTF-8 or UTF-16, track and disc
// numbers with their totals, the genre by its ID3 index, and the cover.
#include <cstring>

#include "../../Tags.h"
#include "../tags/Cover.h"
#include "../tags/Genres.h"
#include "../tags/TextDecoding.h"
#include "Box.h"
#include "Metadata.h"

namespace qrn {

namespace {

// Items longer than this (lyrics, embedded blobs) are skipped, not read.
constexpr size_t kMaxItem = 16 * 1024;
// keys boxes are read up to this size, and this many names kept.
constexpr size_t kMaxKeysBox = 16 * 1024;
constexpr size_t kMaxKeys = 256;
// Data box: type code and locale before the value.
constexpr size_t kDataHeader = 8;
// Bytes of a picture read to tell its type.
constexpr size_t kPictureProbe = 16;

constexpr uint32_t kUtf8 = 1, kUtf16 = 2, kImplicit = 0;
constexpr uint32_t kGif = 12, kJpeg = 13, kPng = 14, kBmp = 27;

// Item atoms (iTunes's, and QuickTime's ©-text items, "©" as UTF-8) that
// name a field of ours, have a plainer name than their atom, or are
// technical. Other ©-text atoms keep their name; other four-letter items
// (sort names, store ids, flags) are not shown.
constexpr TagName kItemNames[] = {
    {"\xc2\xa9nam", kTagTitle},      {"\xc2\xa9" "ART", kTagArtist},    {"aART", kTagAlbumArtist},
    {"\xc2\xa9" "alb", kTagAlbum},   {"trkn", kTagTrack},                {"disk", kTagDisc},
    {"\xc2\xa9" "day", kTagDate},    {"\xc2\xa9gen", kTagGenre},        {"gnre", kTagGenre},
    {"\xc2\xa9wrt", kTagComposer},   {"\xc2\xa9" "cmt", kTagComment},   {"cprt", "copyright"},
    {"\xc2\xa9" "cpy", "copyright"}, {"\xc2\xa9grp", "grouping"},       {"\xc2\xa9lyr", "lyrics"},
    {"tvsh", "show"},                {"tvnn", "network"},                {"\xc2\xa9pub", "publisher"},
    {"\xc2\xa9" "dir", "director"},  {"\xc2\xa9prd", "producer"},       {"\xc2\xa9inf", "information"},
    {"\xc2\xa9wrk", "work"},         {"\xc2\xa9mvn", "movement"},       {"\xc2\xa9too", kTagEncoder},
    {"\xc2\xa9swr", kTagEncoder},    {"\xc2\xa9" "enc", kTagEncodedBy}, {"\xc2\xa9mak", kTagDevice},
    {"\xc2\xa9mod", kTagDevice},     {"\xc2\xa9hst", kTagDevice},       {"\xc2\xa9xyz", kTagGeolocation},
    {"\xc2\xa9" "fmt", kTagStreamFormat}, {"\xc2\xa9req", kTagStreamFormat}, {"\xc2\xa9src", kTagIdentifier},
};

// Items that stand in for a field of ours: taken only when no item of the
// field's own gives it.
constexpr TagName kStandInItems[] = {
    {"desc", kTagComment}, {"\xc2\xa9" "des", kTagComment}, {"\xc2\xa9" "aut", kTagArtist},
};

// Freeform item names ("----") with a meaning of ours.
constexpr TagName kFreeformNames[] = {{"iTunSMPB", kTagPlayerData}, {"iTunNORM", kTagPlayerData}};

// Names of Apple's metadata keys ("com.apple.quicktime.title") after the
// prefix, where they differ from ours.
constexpr const char* kKeyPrefix = "com.apple.quicktime.";
constexpr TagName kKeyNames[] = {
    {"displayname", kTagTitle},
    {"author", kTagArtist},
    {"description", kTagComment},
    {"year", kTagDate},
    {"creationdate", kTagCreationTime},
    {"software", kTagEncoder},
    {"make", kTagDevice},
    {"model", kTagDevice},
    {"camera.*", kTagDevice},
    {"live-photo.*", kTagDevice},
    {"location.*", kTagGeolocation},
    {"content.identifier", kTagIdentifier},
    {"full-frame-rate-playback-intent", kTagStreamFormat},
};

std::string atomName(uint32_t atom) {
  if (isQuickTimeTextAtom(atom)) return "\xc2\xa9" + boxTypeText(atom).substr(1);
  return boxTypeText(atom);
}

const char* pictureType(uint32_t code, const uint8_t* data, size_t n) {
  const char* type = imageTypeOf(data, n);
  if (std::strcmp(type, "image") != 0) return type;
  switch (code) {
    case kJpeg: return "JPEG";
    case kPng: return "PNG";
    case kBmp: return "BMP";
    case kGif: return "GIF";
    default: return type;
  }
}

// An iTunes cover is the front cover: the first one wins.
void readCover(MediaSource& src, const PlacedBox& item, MovieMetadata& out) {
  if (!coverWanted(out.cover, true)) return;
  BoxWalk walk(src, item);
  PlacedBox data;
  while (walk.next(data)) {
    if (data.type != boxType("data") || data.bodySize() < kDataHeader) continue;
    std::vector<uint8_t> head = readBody(src, data, kDataHeader + kPictureProbe);
    ByteReader r(head.data(), head.size());
    uint32_t code = r.be32() & 0xFFFFFF;
    r.skip(4);
    if (r.failed()) return;
    offerCover(out.cover, {pictureType(code, r.here(), r.remaining()), data.bodySize() - kDataHeader, true});
    return;
  }
}

// The freeform item's name ("----": mean, name, data).
std::string freeformName(ByteReader item) {
  Box box;
  while (nextBox(item, box)) {
    if (box.type != boxType("name")) continue;
    ByteReader b = box.body;
    b.skip(kFullBoxHeader);
    if (b.failed()) return "";
    return utf8OrLatin1(b.here(), b.remaining());
  }
  return "";
}

std::string numberPair(ByteReader data, std::string* total) {
  data.skip(kDataHeader + 2);
  uint16_t number = data.be16();
  uint16_t of = data.has(2) ? data.be16() : 0;
  if (data.failed() || number == 0) return "";
  if (of) *total = std::to_string(of);
  return std::to_string(number);
}

void readItem(uint32_t atom, ByteReader item, const std::vector<std::string>& keys, TagList& out) {
  FoundTag tag;
  if (atom == boxType("----")) {
    tag.key = tagKeyOf(kFreeformNames, freeformName(item));
  } else if (atom >= 1 && atom <= keys.size()) {
    // Items of a keys table are named by their 1-based index.
    tag.key = keys[atom - 1];
    tag.primary = isReportKey(tag.key);
  } else {
    tag = itemKey(atom);
  }
  if (tag.key.empty() || isTechnicalTagKey(tag.key)) return;
  Box box;
  while (nextBox(item, box)) {
    if (box.type != boxType("data")) continue;
    if (atom == boxType("trkn") || atom == boxType("disk")) {
      std::string total;
      tag.value = numberPair(box.body, &total);
      if (tag.value.empty()) return;
      out.push_back(tag);
      if (!total.empty()) out.push_back({atom == boxType("trkn") ? kTagTrackTotal : kTagDiscTotal, total, true});
      return;
    }
    if (atom == boxType("gnre")) {
      ByteReader b = box.body;
      b.skip(kDataHeader);
      uint16_t index = b.be16();
      // Stored as the ID3v1 genre index plus one.
      const char* name = index ? id3GenreName(index - 1u) : nullptr;
      if (!b.failed() && name) tag.value = name;
      break;
    }
    // A text item may hold several data atoms, a value each.
    joinTagValue(tag.value, itemText(atom, box.body));
  }
  if (!tag.value.empty()) out.push_back(tag);
}

std::vector<std::string> readKeys(ByteReader r) {
  std::vector<std::string> keys;
  r.skip(kFullBoxHeader);
  uint32_t count = r.be32();
  for (uint32_t i = 0; i < count && keys.size() < kMaxKeys && !r.failed(); ++i) {
    uint32_t size = r.be32();
    r.skip(4);  // namespace
    // The size counts itself and the namespace.
    if (r.failed() || size < 8 || size - 8 > r.remaining()) break;
    std::string name(reinterpret_cast<const char*>(r.here()), size - 8);
    r.skip(size - 8);
    if (name.compare(0, std::strlen(kKeyPrefix), kKeyPrefix) == 0) name = name.substr(std::strlen(kKeyPrefix));
    // Keys become report labels: only well-formed text is taken.
    if (!isValidUtf8(reinterpret_cast<const uint8_t*>(name.data()), name.size())) name.clear();
    keys.push_back(lowerAscii(tagKeyOf(kKeyNames, name)));
  }
  return keys;
}

// QuickTime's meta has no version and flags: its body starts with a box.
uint64_t metaFieldsSize(MediaSource& src, const PlacedBox& meta) {
  uint8_t b[8];
  if (meta.bodySize() >= 8 && src.readExact(meta.body, b, 8) && std::memcmp(b + 4, "hdlr", 4) == 0) return 0;
  return kFullBoxHeader;
}

}  // namespace

FoundTag itemKey(uint32_t atom) {
  std::string name = atomName(atom);
  if (const char* key = findTagName(kItemNames, name)) return {key, "", isReportKey(key)};
  if (const char* key = findTagName(kStandInItems, name)) return {key, "", false};
  FoundTag out;
  if (isQuickTimeTextAtom(atom)) out.key = name;
  return out;
}

std::string itemText(uint32_t atom, ByteReader data) {
  uint32_t code = data.be32() & 0xFFFFFF;
  data.skip(4);
  if (data.failed()) return "";
  const uint8_t* p = data.here();
  size_t n = data.remaining();
  switch (code) {
    case kUtf8: return utf8OrLatin1(p, n);
    case kUtf16: return utf16ToUtf8(p, n, true);
    case kImplicit:
      // Older writers leave QuickTime's text items untyped; other untyped
      // items are binary (freeform encoder settings, flags).
      if (isQuickTimeTextAtom(atom)) return utf8OrLatin1(p, n);
      return "";
    default: return "";
  }
}

void readMeta(MediaSource& src, const PlacedBox& meta, MovieMetadata& out) {
  BoxWalk walk(src, meta, metaFieldsSize(src, meta));
  PlacedBox box;
  std::vector<std::string> keys;
  while (walk.next(box)) {
    if (box.type == boxType("keys")) {
      std::vector<uint8_t> b = readBody(src, box, kMaxKeysBox);
      keys = readKeys(ByteReader(b.data(), b.size()));
    }
    if (box.type != boxType("ilst")) continue;
    BoxWalk items(src, box);
    PlacedBox item;
    while (items.next(item)) {
      if (item.type == boxType("covr")) {
        readCover(src, item, out);
        continue;
      }
      if (item.bodySize() > kMaxItem) continue;
      std::vector<uint8_t> b = readBody(src, item, kMaxItem);
      readItem(item.type, ByteReader(b.data(), b.size()), keys, out.itunes);
    }
  }
}

}  // namespace qrn
