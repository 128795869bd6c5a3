#include "InfoTags.h"

#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "../../Text.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

struct InfoItem {
  uint32_t id;
  const char* key;  // passed to addTag
};

// ICMS names who commissioned the work, not its composer.
constexpr InfoItem kInfoItems[] = {
    {fourCc("INAM"), "title"},     {fourCc("IART"), "artist"},        {fourCc("IPRD"), "album"},
    {fourCc("IPRT"), "track"},     {fourCc("ITRK"), "track"},         {fourCc("ICRD"), "date"},
    {fourCc("IGNR"), "genre"},     {fourCc("ICMT"), "comment"},       {fourCc("ICMS"), "commissioned"},
    {fourCc("ICOP"), "copyright"}, {fourCc("ISBJ"), "subject"},       {fourCc("IKEY"), "keywords"},
    {fourCc("IENG"), "engineer"},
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

const char* infoKey(uint32_t id) {
  for (const auto& item : kInfoItems)
    if (item.id == id) return item.key;
  return nullptr;
}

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
  addTag(info, "description", textField(body, kBextDescription));
  addTag(info, "originator", textField(body, kBextOriginator));
  // The originator reference is an identifier, not for people.
  if (!body.skip(kBextOriginatorReference)) return;
  std::string date = textField(body, kBextDate);
  std::string time = textField(body, kBextTime);
  if (!date.empty()) addTag(info, "date", time.empty() ? date : date + " " + time);
}

}  // namespace qrn
