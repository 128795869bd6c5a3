#include "InfoTags.h"

#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "../tags/TextDecoding.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

// The LIST INFO items read, by their ids. ICMS names who commissioned the
// work, not its composer.
constexpr TagName kInfoItems[] = {
    {"INAM", kTagTitle},   {"IART", kTagArtist},    {"IPRD", kTagAlbum},      {"IPRT", kTagTrack},
    {"ITRK", kTagTrack},   {"ICRD", kTagDate},      {"IGNR", kTagGenre},      {"ICMT", kTagComment},
    {"ICMS", "commissioned"}, {"ICOP", "copyright"}, {"ISBJ", "subject"},   {"IKEY", "keywords"},
    {"IENG", "engineer"},  {"ISFT", kTagEncoder},
};

// bext field widths in bytes.
constexpr size_t kBextDescription = 256;
constexpr size_t kBextOriginator = 32;
constexpr size_t kBextOriginatorReference = 32;
constexpr size_t kBextDate = 10;
constexpr size_t kBextTime = 8;
// The fixed text fields at the start of bext, all that is read of it.
constexpr size_t kBextTextFields =
    kBextDescription + kBextOriginator + kBextOriginatorReference + kBextDate + kBextTime;

const char* infoKey(uint32_t id) { return findTagName(kInfoItems, fourCcText(id)); }

// A fixed-width text field: up to its first zero, blanks at the end dropped.
std::string textField(ByteReader& r, size_t width) {
  size_t n = width < r.remaining() ? width : r.remaining();
  std::string value = utf8OrLatin1(r.here(), n);
  r.skip(n);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

void readInfoList(MediaSource& src, const ChunkRef& list, MediaInfo& info) {
  if (list.form != fourCc("INFO")) return;
  ChunkWalk items = listWalk(src, kRiffChunks, list);
  ChunkRef item;
  while (items.next(item)) {
    // An item running past the list is damaged.
    if (item.cut || item.clipped) break;
    const char* key = infoKey(item.id);
    if (!key) continue;
    std::vector<uint8_t> value = readChunkBody(src, item, kMaxInfoItem);
    size_t n = item.size > kMaxInfoItem ? withoutCutSequence(value.data(), value.size()) : value.size();
    addTag(info, key, utf8OrLatin1(value.data(), n));
  }
  noteChunkBound(items, info);
}

void readBext(MediaSource& src, const ChunkRef& bext, MediaInfo& info) {
  std::vector<uint8_t> bytes = readChunkBody(src, bext, kBextTextFields);
  ByteReader body(bytes.data(), bytes.size());
  addTag(info, kTagComment, textField(body, kBextDescription));
  addTag(info, "originator", textField(body, kBextOriginator));
  // The originator reference is an identifier, not for people.
  if (!body.skip(kBextOriginatorReference)) return;
  std::string date = textField(body, kBextDate);
  std::string time = textField(body, kBextTime);
  if (!date.empty()) addTag(info, kTagDate, time.empty() ? date : date + " " + time);
}

}  // namespace qrn
