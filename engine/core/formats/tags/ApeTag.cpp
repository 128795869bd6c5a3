#include "ApeTag.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "Cover.h"
#include "Id3v2Text.h"
#include "TextDecoding.h"

namespace qrn {

namespace {

constexpr uint32_t kMaxApeItems = 128;
// Keys are 2 to 255 ASCII characters and a terminating zero.
constexpr size_t kMinKey = 2;
constexpr size_t kMaxKey = 255;
constexpr size_t kItemHeader = 8;
// Most bytes of one text value read; longer values are cut.
constexpr size_t kMaxValueRead = 16 * 1024;
// Most bytes of values read from one tag, all items together.
constexpr size_t kMaxApeRead = 128 * 1024;
// Bytes read of a cover art item: its file name and the picture's first bytes.
constexpr size_t kCoverHeadRead = 512;
// Item flags bits 1-2: 0 is UTF-8 text, 1 binary; links are not shown.
constexpr uint32_t kItemTypeMask = 6;
constexpr uint32_t kItemBinary = 2;
constexpr uint32_t kHasHeaderFlag = 1u << 31;
constexpr uint32_t kIsHeaderFlag = 1u << 29;

// APEv2 item keys where they differ from ours (Title, Artist, Album,
// Genre, Composer, Comment, Track and Disc are ours already), and the
// spellings taggers copy from Vorbis comments.
constexpr TagName kItemKeys[] = {
    {"Album Artist", kTagAlbumArtist}, {"AlbumArtist", kTagAlbumArtist}, {"Year", kTagDate},
    {"TrackNumber", kTagTrack},        {"TotalTracks", kTagTrackTotal},  {"DiscNumber", kTagDisc},
    {"TotalDiscs", kTagDiscTotal},     {"Tool Name", kTagEncoder},       {"Tool Version", kTagEncoder},
};
// The key of the front cover among the "Cover Art (...)" items.
constexpr const char* kCoverArtKey = "Cover Art";
constexpr const char* kFrontCoverKey = "Cover Art (Front)";

struct ApeHeader {
  uint32_t size = 0;   // items and footer, not the header
  uint32_t count = 0;  // items
  uint32_t flags = 0;
};

bool readApeHeader(const uint8_t* p, ApeHeader& h) {
  if (std::memcmp(p, "APETAGEX", 8) != 0) return false;
  ByteReader r(p + 12, kApeFooterSize - 12);  // after the preamble and version
  h.size = r.le32();
  h.count = r.le32();
  h.flags = r.le32();
  return true;
}

bool keyByte(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// Values separated by zero bytes, each UTF-8 (or Latin-1 from careless
// writers), joined as Tags.h joins values: the layout of an ID3v2.4 UTF-8
// text frame.
std::string decodeValue(const std::vector<uint8_t>& v) { return decodeId3Text(v.data(), v.size(), kId3Utf8); }

// A cover art item of valueSize bytes at valueAt: a file name and its zero,
// then the picture.
void readCover(MediaSource& src, uint64_t valueAt, uint32_t valueSize, bool front, MediaInfo& info) {
  if (!coverWanted(info.cover, front)) return;
  std::vector<uint8_t> cover = src.read(valueAt, std::min<size_t>(valueSize, kCoverHeadRead));
  const void* nul = std::memchr(cover.data(), 0, cover.size());
  if (!nul) return;
  size_t skip = static_cast<size_t>(static_cast<const uint8_t*>(nul) - cover.data()) + 1;
  offerCover(info.cover, {imageTypeOf(cover.data() + skip, cover.size() - skip), valueSize - skip, front});
}

// Walks the items in [pos, end) by positioned reads.
void readItems(MediaSource& src, uint64_t pos, uint64_t end, uint32_t count, MediaInfo& info) {
  size_t spent = 0;
  for (uint32_t i = 0; i < count && i < kMaxApeItems && end > pos && end - pos > kItemHeader; ++i) {
    std::vector<uint8_t> head = src.read(pos, static_cast<size_t>(std::min<uint64_t>(end - pos, kItemHeader + kMaxKey + 1)));
    if (head.size() <= kItemHeader) return;
    uint32_t valueSize = ByteReader::loadLe32(head.data());
    uint32_t flags = ByteReader::loadLe32(head.data() + 4);
    size_t keyLength = 0;
    while (kItemHeader + keyLength < head.size() && keyByte(head[kItemHeader + keyLength])) ++keyLength;
    // The key must end in a zero byte within its longest length.
    if (kItemHeader + keyLength >= head.size() || head[kItemHeader + keyLength] != 0 || keyLength < kMinKey) return;
    std::string key(reinterpret_cast<const char*>(head.data() + kItemHeader), keyLength);
    uint64_t valueAt = pos + kItemHeader + keyLength + 1;
    if (valueSize > end - valueAt) return;
    uint32_t type = flags & kItemTypeMask;
    if (type == 0 && valueSize > 0) {
      size_t want = std::min<size_t>(valueSize, kMaxValueRead);
      if (want > kMaxApeRead - spent) return;
      spent += want;
      addTag(info, kItemKeys, key, decodeValue(src.read(valueAt, want)));
    } else if (type == kItemBinary && valueSize > 0 && key.rfind(kCoverArtKey, 0) == 0) {
      readCover(src, valueAt, valueSize, equalsIgnoringCase(key, kFrontCoverKey), info);
    }
    pos = valueAt + valueSize;
  }
}

}  // namespace

uint64_t readApeTagBefore(MediaSource& src, const uint8_t* footer, uint64_t end, MediaInfo& info) {
  if (end < kApeFooterSize) return 0;
  ApeHeader h;
  if (!readApeHeader(footer, h) || (h.flags & kIsHeaderFlag)) return 0;
  uint64_t whole = uint64_t(h.size) + ((h.flags & kHasHeaderFlag) ? kApeFooterSize : 0);
  // A size smaller than the footer itself or larger than what lies before
  // it is damage: the tag's place is known, its items are not.
  if (h.size < kApeFooterSize || h.size > end) return std::max<uint64_t>(whole, kApeFooterSize);
  readItems(src, end - h.size, end - kApeFooterSize, h.count, info);
  return whole;
}

uint64_t apeTagSize(const uint8_t* p) {
  ApeHeader h;
  if (!readApeHeader(p, h) || !(h.flags & kIsHeaderFlag) || h.size < kApeFooterSize) return 0;
  return kApeFooterSize + uint64_t(h.size);
}

uint64_t readApeTagAt(MediaSource& src, uint64_t offset, MediaInfo& info) {
  uint8_t header[kApeFooterSize];
  if (!src.readExact(offset, header, kApeFooterSize)) return 0;
  uint64_t whole = apeTagSize(header);
  if (whole == 0) return 0;
  ApeHeader h;
  readApeHeader(header, h);
  uint64_t itemsAt = offset + kApeFooterSize;
  readItems(src, itemsAt, std::min(itemsAt + h.size - kApeFooterSize, src.size()), h.count, info);
  return whole;
}

}  // namespace qrn
