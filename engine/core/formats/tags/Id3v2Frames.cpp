#include "Id3v2Frames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "Cover.h"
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

struct FrameName {
  const char* v22;  // version 2.2's three-letter id; null where it has none
  const char* id;   // versions 2.3 and 2.4
  const char* key;  // our key; null for frames with rules of their own
};

// The frames read, by their ids in each version. Frames not listed (sort
// orders, URLs, private data) are stepped over.
constexpr FrameName kFrames[] = {
    {"TT2", "TIT2", kTagTitle},        {"TP1", "TPE1", kTagArtist},        {"TP2", "TPE2", kTagAlbumArtist},
    {"TAL", "TALB", kTagAlbum},        {"TRK", "TRCK", kTagTrack},         {"TPA", "TPOS", kTagDisc},
    {nullptr, "TDRC", kTagDate},       {"TYE", "TYER", nullptr},           {nullptr, "TDRL", kTagDate},
    {"TCO", "TCON", kTagGenre},        {"TCM", "TCOM", kTagComposer},      {"TP3", "TPE3", "conductor"},
    {"TP4", "TPE4", "remixer"},        {"TXT", "TEXT", "lyricist"},        {"TT1", "TIT1", "grouping"},
    {"TT3", "TIT3", "subtitle"},       {"TCR", "TCOP", "copyright"},       {"TPB", "TPUB", "publisher"},
    {"TLA", "TLAN", "language"},       {"TBP", "TBPM", "bpm"},             {"TKE", "TKEY", "initial key"},
    {"TRC", "TSRC", "isrc"},           {"TOA", "TOPE", "original artist"}, {"TOT", "TOAL", "original album"},
    {nullptr, "TDOR", "original date"}, {"TOR", "TORY", "original date"},  {nullptr, "TMOO", "mood"},
    {"TCP", "TCMP", "compilation"},    {nullptr, "TSST", "set subtitle"},
    // Technical: never read.
    {"TSS", "TSSE", kTagEncoder},      {"TEN", "TENC", kTagEncodedBy},     {"TLE", "TLEN", kTagDuration},
    {nullptr, "TDEN", kTagCreationTime},
    // Versions 2 and 3's date in parts: year, day and month, time.
    {"TDA", "TDAT", nullptr},          {"TIM", "TIME", nullptr},
    // User text (its description names it), comments and pictures.
    {"TXX", "TXXX", nullptr},          {"COM", "COMM", nullptr},           {"PIC", "APIC", nullptr},
};

// Descriptions of user text and comment frames that name a field of ours
// as other formats' tags do, and iTunes's data for players.
constexpr TagName kDescriptionNames[] = {
    {"ALBUM ARTIST", kTagAlbumArtist}, {"ALBUMARTIST", kTagAlbumArtist}, {"TOTALTRACKS", kTagTrackTotal},
    {"TRACKTOTAL", kTagTrackTotal},    {"TOTALDISCS", kTagDiscTotal},    {"DISCTOTAL", kTagDiscTotal},
    {"iTunNORM", kTagPlayerData},      {"iTunSMPB", kTagPlayerData},     {"iTunPGAP", kTagPlayerData},
};

const FrameName* findFrame(const std::string& id, uint8_t version) {
  for (const FrameName& f : kFrames)
    if (version == 2 ? f.v22 && id == f.v22 : id == f.id) return &f;
  return nullptr;
}

bool validId(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9'))) return false;
  return true;
}

class FrameWalker {
 public:
  FrameWalker(const TagBodyReader& read, uint8_t version, bool unsyncAll, MediaInfo& info)
      : read_(read), version_(version), unsyncAll_(unsyncAll), info_(info) {}

  // The text frames' values, once every frame is read; the date in parts
  // after a whole one (TDRC) that the tag may also hold.
  void addTags() {
    if (!year_.empty()) tags_.add(kTagDate, id3DateFromParts(year_, dayMonth_, time_), "TYER");
    tags_.addTo(info_);
  }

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
      if (const FrameName* f = findFrame(id, version_)) frame(*f, pos, size, format);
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

  void frame(const FrameName& f, uint64_t pos, uint64_t size, uint8_t format) {
    if (f.key && isTechnicalTagKey(f.key)) return;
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
    frameContents(f, pos + extra, size - extra, unsync, dataLength);
  }

  // The contents of a frame, its format flags dealt with. dataLength: the
  // size once resynchronised, 0 when the frame does not say.
  void frameContents(const FrameName& f, uint64_t pos, uint64_t size, bool unsync, uint64_t dataLength) {
    std::string_view id = f.id;
    if (id == "APIC") {
      // Nothing to read when not even a front cover would replace the cover.
      if (coverWanted(info_.cover, true))
        picture(contents(pos, size, kPictureHeadRead, unsync), dataLength ? dataLength : size);
    } else if (id == "TXXX") {
      describedText(contents(pos, size, kMaxTextFrameRead, unsync), 1, nullptr);
    } else if (id == "COMM") {
      // Encoding and a three-letter language before the description.
      describedText(contents(pos, size, kMaxTextFrameRead, unsync), 4, kTagComment);
    } else {
      std::vector<uint8_t> c = contents(pos, size, kMaxTextFrameRead, unsync);
      if (c.empty()) return;
      std::vector<std::string> values = decodeId3Values(c.data() + 1, c.size() - 1, c[0]);
      if (std::string* part = datePart(id)) {
        if (part->empty() && !values.empty()) *part = values.front();
        return;
      }
      // Each value of an ID3v2.4 frame, or of a frame repeated, joins the first.
      for (const std::string& value : values) tags_.add(f.key, id == "TCON" ? id3GenreText(value) : value, id);
    }
  }

  // Where a frame of the date in parts is kept; null for other frames.
  std::string* datePart(std::string_view id) {
    if (id == "TYER") return &year_;
    if (id == "TDAT") return &dayMonth_;
    if (id == "TIME") return &time_;
    return nullptr;
  }

  // A frame of its encoding, skip - 1 more bytes, a description and a value:
  // the value under the key its description names (unnamed: under
  // unnamedKey, or nowhere when that is null).
  void describedText(const std::vector<uint8_t>& c, size_t skip, const char* unnamedKey) {
    if (c.size() < skip) return;
    size_t next;
    size_t len = id3StringLength(c.data() + skip, c.size() - skip, c[0], next);
    std::string key = decodeId3String(c.data() + skip, len, c[0]);
    if (key.empty() && !unnamedKey) return;
    std::string value = decodeId3Text(c.data() + skip + next, c.size() - skip - next, c[0]);
    tags_.add(kDescriptionNames, key.empty() ? std::string_view(unnamedKey) : std::string_view(key), value);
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
    offerCover(info_.cover, {pictureType(r.here(), r.remaining(), mime), size - dataAt, type == kFrontCover});
  }

  const TagBodyReader& read_;
  uint8_t version_;
  bool unsyncAll_;
  MediaInfo& info_;
  TagBlock tags_;
  std::string year_, dayMonth_, time_;  // TYER, TDAT (DDMM), TIME (HHMM) as found
  size_t spent_ = 0;
  bool budgetSpent_ = false;
};

}  // namespace

void readId3v2Frames(const TagBodyReader& read, uint64_t start, uint64_t end, uint8_t version, bool unsyncAll,
                     MediaInfo& info) {
  if (version < 2 || version > 4 || start >= end) return;
  FrameWalker walker(read, version, unsyncAll, info);
  walker.walk(start, end);
  walker.addTags();
}

}  // namespace qrn
