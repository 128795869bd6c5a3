#include "Id3v2Frames.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "Id3v2Text.h"

namespace qrn {

namespace {

// Most bytes of one text frame read; longer values are cut (the report cuts
// them shorter still).
constexpr size_t kMaxTextFrameRead = 16 * 1024;
// Bytes read of a picture frame: its fields and the first bytes of the
// picture, enough to tell the image type.
constexpr size_t kPictureHeadRead = 2 * 1024;
constexpr uint8_t kFrontCover = 3;

// Version 3 format flags.
constexpr uint8_t kV3Compressed = 0x80;
constexpr uint8_t kV3Encrypted = 0x40;
constexpr uint8_t kV3Grouped = 0x20;
// Version 4 format flags.
constexpr uint8_t kV4Grouped = 0x40;
constexpr uint8_t kV4Compressed = 0x08;
constexpr uint8_t kV4Encrypted = 0x04;
constexpr uint8_t kV4Unsynchronised = 0x02;
constexpr uint8_t kV4DataLength = 0x01;

struct FrameKey {
  const char* id;
  const char* key;
};

// The text frames shown, by their version 3/4 id; technical ones (encoder,
// length, sort orders, encoding time) are not listed.
constexpr FrameKey kTextFrames[] = {
    {"TIT2", "title"},          {"TPE1", "artist"},        {"TPE2", "album_artist"},   {"TALB", "album"},
    {"TRCK", "track"},          {"TPOS", "disc"},          {"TDRC", "date"},           {"TYER", "date"},
    {"TDRL", "date"},           {"TCON", "genre"},         {"TCOM", "composer"},       {"TPE3", "conductor"},
    {"TPE4", "remixer"},        {"TEXT", "lyricist"},      {"TIT1", "grouping"},       {"TIT3", "subtitle"},
    {"TCOP", "copyright"},      {"TPUB", "publisher"},     {"TLAN", "language"},       {"TBPM", "bpm"},
    {"TKEY", "initial key"},    {"TSRC", "isrc"},          {"TOPE", "original artist"}, {"TOAL", "original album"},
    {"TDOR", "original date"},  {"TORY", "original date"}, {"TMOO", "mood"},           {"TCMP", "compilation"},
    {"TSST", "set subtitle"},
};

// Version 2.2's three-letter ids as their version 3 ids.
constexpr FrameKey kV22Ids[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TAL", "TALB"},
    {"TRK", "TRCK"}, {"TPA", "TPOS"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"TCM", "TCOM"}, {"TXT", "TEXT"},
    {"TT1", "TIT1"}, {"TT3", "TIT3"}, {"TCR", "TCOP"}, {"TPB", "TPUB"}, {"TLA", "TLAN"}, {"TBP", "TBPM"},
    {"TKE", "TKEY"}, {"TRC", "TSRC"}, {"TOA", "TOPE"}, {"TOT", "TOAL"}, {"TOR", "TORY"}, {"TCP", "TCMP"},
    {"TXX", "TXXX"}, {"COM", "COMM"}, {"PIC", "APIC"},
};

const char* lookup(const FrameKey* table, size_t n, const std::string& id) {
  for (size_t i = 0; i < n; ++i)
    if (id == table[i].id) return table[i].key;
  return nullptr;
}

bool validId(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9'))) return false;
  return true;
}

const char* imageTypeOfMime(const std::string& mime) {
  std::string m;
  for (char c : mime) m += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (m == "image/jpeg" || m == "image/jpg" || m == "jpg") return "JPEG";
  if (m == "image/png" || m == "png") return "PNG";
  if (m == "image/gif" || m == "gif") return "GIF";
  if (m == "image/bmp" || m == "bmp") return "BMP";
  if (m == "image/webp") return "WebP";
  return "image";
}

class FrameWalker {
 public:
  FrameWalker(const TagBodyReader& read, uint8_t version, bool unsyncAll, MediaInfo& info)
      : read_(read), version_(version), unsyncAll_(unsyncAll), info_(info) {}

  void walk(uint64_t pos, uint64_t end) {
    const size_t headerSize = version_ == 2 ? 6 : 10;
    const size_t idSize = version_ == 2 ? 3 : 4;
    for (size_t frames = 0; end > pos && end - pos >= headerSize; ++frames) {
      std::vector<uint8_t> h = read_(pos, headerSize);
      // Padding (zeros) or damage ends the frames.
      if (h.size() < headerSize || !validId(h.data(), idSize)) return;
      if (frames == kMaxId3v2Frames) {
        noteLeftOut(info_, "ID3v2 frames after the first " + std::to_string(kMaxId3v2Frames));
        return;
      }
      std::string id(reinterpret_cast<const char*>(h.data()), idSize);
      uint64_t size;
      uint8_t format = 0;
      if (version_ == 2) {
        size = uint32_t(h[3]) << 16 | uint32_t(h[4]) << 8 | h[5];
      } else {
        size = version_ == 4 ? frameSizeV4(h.data() + 4, pos + headerSize, end) : ByteReader::loadBe32(h.data() + 4);
        format = h[9];
      }
      pos += headerSize;
      // A frame that claims more than the tag holds is damage.
      if (size > end - pos) return;
      if (version_ == 2) {
        const char* mapped = lookup(kV22Ids, std::size(kV22Ids), id);
        if (mapped) frame(mapped, pos, size, 0);
      } else {
        frame(id, pos, size, format);
      }
      if (budgetSpent_) return;
      pos += size;
    }
  }

 private:
  // Version 4 sizes are synchsafe, but some writers put plain 32-bit sizes
  // there: take the plain size when only it leads to the next frame.
  uint64_t frameSizeV4(const uint8_t* raw, uint64_t bodyAt, uint64_t end) {
    uint32_t safe = syncsafe32(raw), plain = ByteReader::loadBe32(raw);
    // A set top bit cannot be synchsafe.
    if ((raw[0] | raw[1] | raw[2] | raw[3]) & 0x80) return plain;
    if (safe == plain) return safe;
    if (!frameFollows(bodyAt, safe, end) && frameFollows(bodyAt, plain, end)) return plain;
    return safe;
  }

  // True when a frame id, padding or the end of the tag comes size bytes
  // after bodyAt.
  bool frameFollows(uint64_t bodyAt, uint64_t size, uint64_t end) {
    if (size > end - bodyAt) return false;
    uint64_t at = bodyAt + size;
    if (end - at < 4) return true;
    std::vector<uint8_t> next = read_(at, 4);
    if (next.size() < 4) return false;
    return next[0] == 0 || validId(next.data(), 4);
  }

  // The bytes of a frame's contents, within what is still to spend.
  std::vector<uint8_t> contents(uint64_t pos, uint64_t size, size_t most, bool unsync) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, most));
    if (want > kMaxId3v2Read - spent_) {
      budgetSpent_ = true;
      noteLeftOut(info_, "ID3v2 frames after the first " + std::to_string(kMaxId3v2Read / 1024) + " KiB of text");
      return {};
    }
    spent_ += want;
    std::vector<uint8_t> bytes = read_(pos, want);
    return unsync ? removeUnsync(bytes.data(), bytes.size()) : bytes;
  }

  void frame(const std::string& id, uint64_t pos, uint64_t size, uint8_t format) {
    bool unsync = false;
    uint64_t dataLength = 0;
    size_t extra = 0;
    if (version_ == 3) {
      if (format & (kV3Compressed | kV3Encrypted)) return;
      if (format & kV3Grouped) extra += 1;
    } else if (version_ == 4) {
      if (format & (kV4Compressed | kV4Encrypted)) return;
      if (format & kV4Grouped) extra += 1;
      unsync = unsyncAll_ || (format & kV4Unsynchronised);
      if (format & kV4DataLength) {
        // The size of the contents once resynchronised, synchsafe.
        if (size < extra + 4) return;
        std::vector<uint8_t> dl = read_(pos + extra, 4);
        if (dl.size() == 4) dataLength = syncsafe32(dl.data());
        extra += 4;
      }
    }
    if (size < extra + 1) return;
    pos += extra;
    size -= extra;
    if (id == "APIC") {
      picture(contents(pos, size, kPictureHeadRead, unsync), dataLength ? dataLength : size);
    } else if (id == "TXXX") {
      std::vector<uint8_t> c = contents(pos, size, kMaxTextFrameRead, unsync);
      if (c.empty()) return;
      size_t next;
      size_t len = id3StringLength(c.data() + 1, c.size() - 1, c[0], next);
      std::string key = decodeId3String(c.data() + 1, len, c[0]);
      if (!key.empty()) addTag(info_, key, decodeId3Text(c.data() + 1 + next, c.size() - 1 - next, c[0]));
    } else if (id == "COMM") {
      std::vector<uint8_t> c = contents(pos, size, kMaxTextFrameRead, unsync);
      // Encoding and a three-letter language before the description.
      if (c.size() < 4) return;
      size_t next;
      size_t len = id3StringLength(c.data() + 4, c.size() - 4, c[0], next);
      std::string key = decodeId3String(c.data() + 4, len, c[0]);
      addTag(info_, key.empty() ? "comment" : key, decodeId3Text(c.data() + 4 + next, c.size() - 4 - next, c[0]));
    } else if (const char* key = lookup(kTextFrames, std::size(kTextFrames), id)) {
      std::vector<uint8_t> c = contents(pos, size, kMaxTextFrameRead, unsync);
      if (c.empty()) return;
      std::string value = decodeId3Text(c.data() + 1, c.size() - 1, c[0]);
      addTag(info_, key, id == "TCON" ? id3GenreText(value) : value);
    }
  }

  // A picture frame's head: encoding, MIME type (version 2: a three-letter
  // format), picture type, description, then the picture. size: the whole
  // contents once resynchronised.
  void picture(const std::vector<uint8_t>& c, uint64_t size) {
    if (c.size() < 2) return;
    ByteReader r(c.data(), c.size());
    uint8_t encoding = r.u8();
    std::string mime;
    if (version_ == 2) {
      if (!r.has(3)) return;
      mime.assign(reinterpret_cast<const char*>(r.here()), 3);
      r.skip(3);
    } else {
      size_t next;
      size_t len = id3StringLength(r.here(), r.remaining(), kId3Latin1, next);
      mime.assign(reinterpret_cast<const char*>(r.here()), len);
      r.skip(next);
    }
    uint8_t type = r.u8();
    size_t next;
    id3StringLength(r.here(), r.remaining(), encoding, next);
    // A description that runs past the bytes read leaves the picture unseen.
    if (r.failed() || next >= r.remaining()) return;
    r.skip(next);
    uint64_t dataAt = r.pos();
    if (dataAt >= size) return;
    bool front = type == kFrontCover;
    // The first picture, unless a front cover comes after it.
    if (!info_.cover.type.empty() && !(coverSetHere_ && front && !coverIsFront_)) return;
    const char* kind = imageTypeOf(r.here(), r.remaining());
    if (std::strcmp(kind, "image") == 0) kind = imageTypeOfMime(mime);
    info_.cover = {kind, size - dataAt};
    coverSetHere_ = true;
    coverIsFront_ = front;
  }

  const TagBodyReader& read_;
  uint8_t version_;
  bool unsyncAll_;
  MediaInfo& info_;
  size_t spent_ = 0;
  bool budgetSpent_ = false;
  bool coverSetHere_ = false;
  bool coverIsFront_ = false;
};

}  // namespace

void readId3v2Frames(const TagBodyReader& read, uint64_t start, uint64_t end, uint8_t version, bool unsyncAll,
                     MediaInfo& info) {
  if (version < 2 || version > 4 || start >= end) return;
  FrameWalker(read, version, unsyncAll, info).walk(start, end);
}

}  // namespace qrn
