#include "Metadata.h"

#include <algorithm>
#include <cstring>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "../tags/Cover.h"
#include "../tags/TextDecoding.h"

namespace qrn::asf {

namespace {

// Items looked at in all objects together; a damaged count cannot make the
// walk longer.
constexpr uint32_t kMaxItems = 1024;
// Longest name kept; longer names are no names of ours and are skipped.
constexpr uint64_t kMaxNameBytes = 256;
// Most bytes read of one text value (the report shows far fewer characters).
constexpr uint64_t kMaxValueBytes = 2048;
// Bytes read at the start of a WM/Picture to find where its data begins
// (type, size, MIME type and description).
constexpr uint64_t kPictureHeadBytes = 1024;
// WM/Picture: type byte and 32-bit data size before the two strings.
constexpr uint64_t kPictureFixed = 5;
// Picture type of a front cover.
constexpr uint8_t kFrontCover = 3;

enum ValueType : uint16_t { kString = 0, kBytes = 1, kBool = 2, kDword = 3, kQword = 4, kWord = 5 };

// ASF's item names for fields of ours (the content description's among
// them, as writers repeat them as items), and the technical ones: the
// encoding, identifiers, stream properties repeated as text, a TV
// recording's broadcast data. WM/Picture and WM/Track have rules of their
// own.
constexpr TagName kItemNames[] = {
    {"Author", kTagArtist},
    {"Description", kTagComment},
    {"WM/AlbumArtist", kTagAlbumArtist},
    {"WM/AlbumTitle", kTagAlbum},
    {"WM/Author", kTagArtist},
    {"WM/TrackNumber", kTagTrack},
    {"WM/PartOfSet", kTagDisc},
    {"WM/Year", kTagDate},
    {"WM/Genre", kTagGenre},
    {"WM/Composer", kTagComposer},
    {"WM/Tool*", kTagEncoder},
    {"WMFSDK*", kTagEncoder},
    {"MediaFoundationVersion", kTagEncoder},
    {"WM/EncodedBy", kTagEncodedBy},
    {"WM/EncodingSettings", kTagEncoderOptions},
    {"IsVBR", kTagEncoderOptions},
    {"WM/EncodingTime", kTagCreationTime},
    {"WM/MCDI", kTagIdentifier},
    {"WM/WMContentID", kTagIdentifier},
    {"WM/UniqueFileIdentifier", kTagIdentifier},
    {"WM/Provider*", kTagIdentifier},
    {"WM/WMCollection*", kTagIdentifier},
    {"WM/MediaClass*", kTagIdentifier},
    {"WM/MediaCredits*", kTagIdentifier},
    {"WM/Codec", kTagStreamFormat},
    {"WM/ContainerFormat", kTagStreamFormat},
    {"WM/Video*", kTagStreamFormat},
    {"WM/StreamTypeInfo", kTagStreamFormat},
    {"WM/MediaPrimaryClassID", kTagStreamFormat},
    {"WM/ProtectionType", kTagStreamFormat},
    {"DeviceConformanceTemplate", kTagStreamFormat},
    {"WM/MediaIs*", kTagBroadcast},
    {"WM/MediaOriginal*", kTagBroadcast},
    {"WM/MediaStation*", kTagBroadcast},
};
constexpr const char* kWmPrefix = "WM/";
constexpr const char* kPictureName = "WM/Picture";
constexpr const char* kZeroBasedTrackName = "WM/Track";

// The key an item is shown under: its table entry, else its name without
// "WM/".
std::string_view itemKey(std::string_view name) {
  if (const char* key = findTagName(kItemNames, name)) return key;
  size_t prefix = std::strlen(kWmPrefix);
  if (name.size() > prefix && equalsIgnoringCase(name.substr(0, prefix), kWmPrefix)) return name.substr(prefix);
  return name;
}

// Positioned reads inside [pos, end) of the file.
class Cursor {
 public:
  Cursor(MediaSource& src, uint64_t pos, uint64_t end) : src_(src), pos_(pos), end_(end) {}
  uint64_t pos() const { return pos_; }
  bool has(uint64_t n) const { return pos_ <= end_ && n <= end_ - pos_; }
  // A little-endian number of n bytes (n <= 8); false past the end.
  bool le(size_t n, uint64_t& v) {
    uint8_t b[8];
    if (!has(n) || !src_.readExact(pos_, b, n)) return false;
    v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | b[i];
    pos_ += n;
    return true;
  }
  // The next n bytes, or fewer when the file ends; steps past all n.
  std::vector<uint8_t> take(uint64_t n) {
    std::vector<uint8_t> out = src_.read(pos_, static_cast<size_t>(n));
    pos_ += n;
    return out;
  }
  bool skip(uint64_t n) {
    if (!has(n)) return false;
    pos_ += n;
    return true;
  }

 private:
  MediaSource& src_;
  uint64_t pos_, end_;
};

// A zero-terminated UTF-16 string in r; the reader ends after the terminator.
bool skipUtf16z(ByteReader& r) {
  while (r.has(2)) {
    if (r.le16() == 0) return true;
  }
  return false;
}

void readPicture(MediaSource& src, uint64_t at, uint64_t length, Metadata& out) {
  if (length < kPictureFixed) return;
  std::vector<uint8_t> head = src.read(at, static_cast<size_t>(std::min(length, kPictureHeadBytes)));
  ByteReader r(head.data(), head.size());
  uint8_t type = r.u8();
  uint32_t size = r.le32();
  if (r.failed() || !skipUtf16z(r) || !skipUtf16z(r)) return;
  uint64_t dataAt = r.pos();
  // The picture's size must fit in the item that holds it.
  if (size == 0 || size > length - dataAt) return;
  bool front = type == kFrontCover;
  if (!coverWanted(out.cover, front)) return;
  uint8_t magic[16] = {};
  size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof magic, size));
  if (!src.readExact(at + dataAt, magic, n)) return;
  offerCover(out.cover, {imageTypeOf(magic, n), size, front});
}

// One item's value of valueLength bytes at valueAt: strings and numbers are
// kept as text, a WM/Picture gives the cover, anything else is left.
void readItem(MediaSource& src, const std::string& name, uint16_t type, uint64_t valueAt, uint64_t valueLength,
              Metadata& out) {
  if (name == kPictureName) {
    if (type == kBytes) readPicture(src, valueAt, valueLength, out);
    return;
  }
  std::string value;
  if (type == kString) {
    std::vector<uint8_t> bytes = src.read(valueAt, static_cast<size_t>(std::min(valueLength, kMaxValueBytes)));
    value = utf16ToUtf8(bytes.data(), bytes.size(), false);
  } else if (type == kDword || type == kQword || type == kWord) {
    size_t width = type == kDword ? 4 : type == kQword ? 8 : 2;
    uint8_t b[8];
    if (valueLength != width || !src.readExact(valueAt, b, width)) return;
    uint64_t v = 0;
    for (size_t i = width; i-- > 0;) v = v << 8 | b[i];
    value = std::to_string(v);
  } else {
    return;  // booleans, byte arrays and GUIDs carry no text
  }
  if (!value.empty()) out.items.emplace_back(name, value);
}

std::string readName(Cursor& c, uint64_t bytes) {
  if (bytes > kMaxNameBytes) {
    c.skip(bytes);
    return "";
  }
  std::vector<uint8_t> raw = c.take(bytes);
  return utf16ToUtf8(raw.data(), raw.size(), false);
}

}  // namespace

void readExtendedContentDescription(MediaSource& src, uint64_t begin, uint64_t end, Metadata& out) {
  Cursor c(src, begin, end);
  uint64_t count = 0;
  if (!c.le(2, count)) return;
  for (uint64_t i = 0; i < count && out.itemsSeen < kMaxItems; ++i, ++out.itemsSeen) {
    uint64_t nameLength = 0, type = 0, valueLength = 0;
    if (!c.le(2, nameLength) || !c.has(nameLength)) return;
    std::string name = readName(c, nameLength);
    if (!c.le(2, type) || !c.le(2, valueLength) || !c.has(valueLength)) return;
    if (!name.empty()) readItem(src, name, static_cast<uint16_t>(type), c.pos(), valueLength, out);
    c.skip(valueLength);
  }
}

void readMetadataLibrary(MediaSource& src, uint64_t begin, uint64_t end, Metadata& out) {
  Cursor c(src, begin, end);
  uint64_t count = 0;
  if (!c.le(2, count)) return;
  for (uint64_t i = 0; i < count && out.itemsSeen < kMaxItems; ++i, ++out.itemsSeen) {
    uint64_t language = 0, stream = 0, nameLength = 0, type = 0, valueLength = 0;
    if (!c.le(2, language) || !c.le(2, stream) || !c.le(2, nameLength) || !c.le(2, type) ||
        !c.le(4, valueLength) || !c.has(nameLength))
      return;
    std::string name = readName(c, nameLength);
    if (!c.has(valueLength)) return;
    if (stream == 0 && !name.empty())
      readItem(src, name, static_cast<uint16_t>(type), c.pos(), valueLength, out);
    c.skip(valueLength);
  }
}

void addMetadataTags(const Metadata& metadata, MediaInfo& info) {
  std::string track0;
  for (const auto& [name, value] : metadata.items) {
    if (equalsIgnoringCase(name, kZeroBasedTrackName)) track0 = value;
    else addTag(info, itemKey(name), value);
  }
  // WM/Track counts from 0; WM/TrackNumber, when present, was added above.
  if (!track0.empty() && track0.size() < 10 &&
      track0.find_first_not_of("0123456789") == std::string::npos)
    addTag(info, kTagTrack, std::to_string(std::stoul(track0) + 1));
}

}  // namespace qrn::asf
