// The movie's user data: QuickTime text items (©nam... as international
// text records), the movie's name, Nero chapters (chpl) and the iTunes
// metadata box.
#include <cstring>

#include "../../Tags.h"
#include "../tags/TextDecoding.h"
#include "Box.h"
#include "LanguageCode.h"
#include "Metadata.h"

namespace qrn {

namespace {

// Text items longer than this are skipped, not read.
constexpr size_t kMaxTextItem = 16 * 1024;
// chpl: version and flags, four more bytes in version 1, the chapter count;
// each chapter is at least a start time and a title length.
constexpr size_t kChplHeaderV1 = 9;
constexpr size_t kMinChapter = 9;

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
  std::string text;
  if (utf16WithMark(p, size, text)) return text;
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
      FoundTag tag = box.type == boxType("name") ? FoundTag{kTagTitle, "", false} : itemKey(box.type);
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
