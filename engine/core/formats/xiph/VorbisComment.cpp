#include "VorbisComment.h"

#include <algorithm>
#include <vector>

#include "../../Tags.h"
#include "../tags/Cover.h"
#include "../tags/Language.h"
#include "../tags/TextDecoding.h"
#include "FlacPicture.h"

namespace qrn {

namespace {

// Bytes read of an entry's start: the key, and the value as far as the
// report could show it. Longer values are cut; of a picture only the
// start is decoded.
constexpr size_t kEntryPrefix = kMaxTagTextBytes + 64;
// Base64 characters decoded of a picture entry: enough for kPicturePrefix
// bytes of the picture block.
constexpr size_t kPictureBase64 = kPicturePrefix / 3 * 4;

// Field names where they differ from ours (TITLE, ARTIST, ALBUM, DATE,
// GENRE, COMPOSER, COMMENT are ours already), with the spellings in common
// use beside the recommended ones.
constexpr TagName kFieldNames[] = {
    {"ALBUMARTIST", kTagAlbumArtist}, {"ALBUM ARTIST", kTagAlbumArtist}, {"TRACKNUMBER", kTagTrack},
    {"TOTALTRACKS", kTagTrackTotal},  {"DISCNUMBER", kTagDisc},          {"TOTALDISCS", kTagDiscTotal},
    {"DESCRIPTION", kTagComment},     {"YEAR", kTagDate},                {"ENCODED-BY", kTagEncodedBy},
};
// The entries with rules of their own.
constexpr const char* kPictureField = "METADATA_BLOCK_PICTURE";
constexpr const char* kLanguageField = "LANGUAGE";

int base64Value(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes base64 up to the first character outside the alphabet (padding
// included); a trailing partial group is dropped.
std::vector<uint8_t> base64Decode(const uint8_t* data, size_t n) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    int v = base64Value(data[i]);
    if (v < 0) break;
    bits = bits << 6 | uint32_t(v);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  return out;
}

// The picture from the base64 value at r's position, valueLength characters
// long; only its start is read.
void readPictureEntry(SpanReader& r, uint64_t valueLength, MediaInfo& info) {
  std::vector<uint8_t> text = r.peek(static_cast<size_t>(std::min<uint64_t>(valueLength, kPictureBase64)));
  std::vector<uint8_t> block = base64Decode(text.data(), text.size());
  CoverInfo picture;
  // Every four characters hold three bytes; padding makes the block up to
  // two bytes shorter, which the data-length check tolerates.
  if (parsePicture(block.data(), block.size(), valueLength / 4 * 3, picture)) offerCover(info.cover, picture);
}

// The entries after the vendor string: text into tags (a field repeated, as
// two ARTIST entries, joins its values), the picture and language into info.
void readEntries(SpanReader& r, MediaInfo& info, std::string* language, TagBlock& tags) {
  uint32_t vendorLength = r.le32();
  if (!r.skip(vendorLength)) return;
  uint32_t count = r.le32();
  if (r.failed()) return;
  for (uint32_t i = 0; i < count && i < kMaxVorbisComments; ++i) {
    uint32_t length = r.le32();
    if (r.failed() || length > r.remaining()) return;
    uint64_t entryEnd = r.pos() + length;
    std::vector<uint8_t> head = r.peek(std::min<size_t>(length, kEntryPrefix));
    auto eq = std::find(head.begin(), head.end(), '=');
    if (eq != head.end() && eq != head.begin()) {
      std::string key(head.begin(), eq);
      size_t keyBytes = static_cast<size_t>(eq - head.begin()) + 1;
      if (equalsIgnoringCase(key, kPictureField)) {
        r.skip(keyBytes);
        readPictureEntry(r, length - keyBytes, info);
      } else {
        const uint8_t* value = head.data() + keyBytes;
        size_t n = head.size() - keyBytes;
        // A value longer than what was read is cut where a character starts.
        std::string text = tagText(value, n, length > head.size());
        if (equalsIgnoringCase(key, kLanguageField)) {
          if (language && language->empty()) *language = iso639FromTag(text);
        } else {
          tags.add(kFieldNames, key, text);
        }
      }
    }
    r.skip(entryEnd - r.pos());
    if (r.failed()) return;
  }
}

}  // namespace

void readVorbisComments(SpanReader& r, MediaInfo& info, std::string* language) {
  TagBlock tags;
  readEntries(r, info, language, tags);
  tags.addTo(info);
}

}  // namespace qrn
