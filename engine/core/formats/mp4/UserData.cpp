// The movie's user data: QuickTime text items (©nam... as international
// text records), the movie's name, Nero chapters (chpl) and the iTunes
// metadata box.
#include <cstring>

#include "../../Tags.h"
#include "../../Text.h"
#include "Box.h"
#include "Language.h"
#include "Metadata.h"

namespace qrn {

namespace {

// Text items longer than this are skipped, not read.
constexpr size_t kMaxTextItem = 16 * 1024;
// chpl: version and flags, four more bytes in version 1, the chapter count;
// each chapter is at least a start time and a title length.
constexpr size_t kChplHeaderV1 = 9;
constexpr size_t kMinChapter = 9;

// Mac OS Roman bytes 0x80-0xFF as UTF-8 (0xDB is the euro sign since Mac OS 8.5).
constexpr const char* kMacRoman[128] = {
    "\xc3\x84", "\xc3\x85", "\xc3\x87", "\xc3\x89", "\xc3\x91", "\xc3\x96", "\xc3\x9c", "\xc3\xa1",
    "\xc3\xa0", "\xc3\xa2", "\xc3\xa4", "\xc3\xa3", "\xc3\xa5", "\xc3\xa7", "\xc3\xa9", "\xc3\xa8",
    "\xc3\xaa", "\xc3\xab", "\xc3\xad", "\xc3\xac", "\xc3\xae", "\xc3\xaf", "\xc3\xb1", "\xc3\xb3",
    "\xc3\xb2", "\xc3\xb4", "\xc3\xb6", "\xc3\xb5", "\xc3\xba", "\xc3\xb9", "\xc3\xbb", "\xc3\xbc",
    "\xe2\x80\xa0", "\xc2\xb0", "\xc2\xa2", "\xc2\xa3", "\xc2\xa7", "\xe2\x80\xa2", "\xc2\xb6", "\xc3\x9f",
    "\xc2\xae", "\xc2\xa9", "\xe2\x84\xa2", "\xc2\xb4", "\xc2\xa8", "\xe2\x89\xa0", "\xc3\x86", "\xc3\x98",
    "\xe2\x88\x9e", "\xc2\xb1", "\xe2\x89\xa4", "\xe2\x89\xa5", "\xc2\xa5", "\xc2\xb5", "\xe2\x88\x82", "\xe2\x88\x91",
    "\xe2\x88\x8f", "\xcf\x80", "\xe2\x88\xab", "\xc2\xaa", "\xc2\xba", "\xce\xa9", "\xc3\xa6", "\xc3\xb8",
    "\xc2\xbf", "\xc2\xa1", "\xc2\xac", "\xe2\x88\x9a", "\xc6\x92", "\xe2\x89\x88", "\xe2\x88\x86", "\xc2\xab",
    "\xc2\xbb", "\xe2\x80\xa6", "\xc2\xa0", "\xc3\x80", "\xc3\x83", "\xc3\x95", "\xc5\x92", "\xc5\x93",
    "\xe2\x80\x93", "\xe2\x80\x94", "\xe2\x80\x9c", "\xe2\x80\x9d", "\xe2\x80\x98", "\xe2\x80\x99", "\xc3\xb7", "\xe2\x97\x8a",
    "\xc3\xbf", "\xc5\xb8", "\xe2\x81\x84", "\xe2\x82\xac", "\xe2\x80\xb9", "\xe2\x80\xba", "\xef\xac\x81", "\xef\xac\x82",
    "\xe2\x80\xa1", "\xc2\xb7", "\xe2\x80\x9a", "\xe2\x80\x9e", "\xe2\x80\xb0", "\xc3\x82", "\xc3\x8a", "\xc3\x81",
    "\xc3\x8b", "\xc3\x88", "\xc3\x8d", "\xc3\x8e", "\xc3\x8f", "\xc3\x8c", "\xc3\x93", "\xc3\x94",
    "\xef\xa3\xbf", "\xc3\x92", "\xc3\x9a", "\xc3\x9b", "\xc3\x99", "\xc4\xb1", "\xcb\x86", "\xcb\x9c",
    "\xc2\xaf", "\xcb\x98", "\xcb\x99", "\xcb\x9a", "\xc2\xb8", "\xcb\x9d", "\xcb\x9b", "\xcb\x87",
};

std::string macRomanToUtf8(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && p[i]; ++i) {
    if (p[i] < 0x80) out += static_cast<char>(p[i]);
    else out += kMacRoman[p[i] - 0x80];
  }
  return out;
}

uint32_t readChapterCount(MediaSource& src, const PlacedBox& chpl) {
  std::vector<uint8_t> b = readBody(src, chpl, kChplHeaderV1);
  ByteReader r(b.data(), b.size());
  uint8_t version = r.u8();
  r.skip(3);
  if (version == 1) r.skip(4);
  uint8_t count = r.u8();
  if (r.failed()) return 0;
  // Every chapter the count claims must fit in the box.
  uint64_t rest = chpl.bodySize() - r.pos();
  return count <= rest / kMinChapter ? count : 0;
}

}  // namespace

std::string internationalText(ByteReader body) {
  uint16_t size = body.be16();
  uint16_t language = body.be16();
  if (body.failed() || size > body.remaining()) return "";
  const uint8_t* p = body.here();
  if (isValidUtf8(p, size)) return utf8OrLatin1(p, size);
  if (language < kFirstPackedLanguage) return macRomanToUtf8(p, size);
  // Packed languages carry UTF-8 or UTF-16 with a byte-order mark.
  if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF) return utf16ToUtf8(p + 2, size - 2u, true);
  if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) return utf16ToUtf8(p + 2, size - 2u, false);
  return latin1ToUtf8(p, size);
}

void readUserData(MediaSource& src, const PlacedBox& udta, MovieMetadata& out) {
  BoxWalk walk(src, udta);
  PlacedBox box;
  while (walk.next(box)) {
    if (box.type == boxType("meta")) {
      readMeta(src, box, out);
    } else if (box.type == boxType("chpl")) {
      if (!out.chapters) out.chapters = readChapterCount(src, box);
    } else if ((isQuickTimeTextAtom(box.type) || box.type == boxType("name")) && box.bodySize() <= kMaxTextItem) {
      std::vector<uint8_t> b = readBody(src, box, kMaxTextItem);
      ByteReader r(b.data(), b.size());
      std::string text;
      if (box.type == boxType("name")) {
        text = utf8OrLatin1(b.data(), b.size());
      } else if (b.size() >= 8 && std::memcmp(b.data() + 4, "data", 4) == 0) {
        // Some writers put iTunes-style data boxes here.
        Box data;
        if (nextBox(r, data)) text = itemText(box.type, data.body);
      } else {
        text = internationalText(r);
      }
      // The movie's name stands in for a title the items lack.
      FoundTag tag = box.type == boxType("name") ? FoundTag{"name", "", false} : itemKey(box.type);
      tag.value = text;
      if (!tag.key.empty() && !tag.value.empty()) out.quickTime.push_back(tag);
    }
  }
}

void addMovieTags(const MovieMetadata& meta, MediaInfo& info) {
  for (bool primary : {true, false})
    for (const TagList* list : {&meta.itunes, &meta.quickTime})
      for (const FoundTag& tag : *list)
        if (tag.primary == primary) addTag(info, tag.key, tag.value);
}

}  // namespace qrn
