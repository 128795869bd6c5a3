#include "Id3.h"

#include <algorithm>
#include <cstring>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "Genres.h"
#include "Id3v2Frames.h"
#include "Id3v2Text.h"
#include "TextDecoding.h"

namespace qrn {

namespace {

constexpr size_t kId3v2HeaderSize = 10;
constexpr uint8_t kUnsyncFlag = 0x80;
// Version 2.2 used this bit for a compression that was never defined.
constexpr uint8_t kV22CompressionFlag = 0x40;
constexpr uint8_t kExtendedHeaderFlag = 0x40;
constexpr uint8_t kFooterFlag = 0x10;

struct Id3v2Header {
  uint8_t version = 0;
  uint8_t flags = 0;
  uint64_t size = 0;  // the whole tag
  uint64_t body = 0;  // between header and footer
};

bool readHeader(const uint8_t* data, size_t n, Id3v2Header& h) {
  h.size = id3v2TagSize(data, n);
  if (h.size == 0) return false;
  h.version = data[3];
  h.flags = data[5];
  h.body = h.size - kId3v2HeaderSize - ((h.flags & kFooterFlag) ? kId3v2HeaderSize : 0);
  return true;
}

// Where the frames start in the body: after the extended header, if any.
uint64_t framesStart(const TagBodyReader& read, const Id3v2Header& h) {
  if (h.version < 3 || !(h.flags & kExtendedHeaderFlag)) return 0;
  std::vector<uint8_t> b = read(0, 4);
  if (b.size() < 4) return h.body;
  // Version 3 counts the bytes after its four-byte size; version 4 counts
  // them all, as a synchsafe number.
  if (h.version == 3) return 4 + uint64_t(ByteReader::loadBe32(b.data()));
  return syncsafe32(b.data());
}

// Versions 2 and 3 unsynchronise the whole tag; version 4 flags each frame.
bool wholeTagUnsynchronised(const Id3v2Header& h) { return h.version < 4 && (h.flags & kUnsyncFlag); }

void readFrames(const TagBodyReader& read, uint64_t end, const Id3v2Header& h, MediaInfo& info) {
  readId3v2Frames(read, framesStart(read, h), end, h.version, h.version == 4 && (h.flags & kUnsyncFlag), info);
}

TagBodyReader memoryReader(const uint8_t* data, size_t n) {
  return [data, n](uint64_t offset, size_t want) {
    if (offset >= n) return std::vector<uint8_t>();
    size_t take = static_cast<size_t>(std::min<uint64_t>(want, n - offset));
    return std::vector<uint8_t>(data + offset, data + offset + take);
  };
}

// Frames of a body held in memory; versions 2 and 3 unsynchronise the whole
// tag, so it is resynchronised first.
void readBody(const uint8_t* body, size_t n, const Id3v2Header& h, MediaInfo& info) {
  std::vector<uint8_t> plain;
  if (wholeTagUnsynchronised(h)) {
    plain = removeUnsync(body, n);
    body = plain.data();
    n = plain.size();
  }
  readFrames(memoryReader(body, n), n, h, info);
}

bool unreadable(const Id3v2Header& h) {
  return h.version < 2 || h.version > 4 || (h.version == 2 && (h.flags & kV22CompressionFlag));
}

struct Id3v1Field {
  const char* key;
  size_t offset;
  size_t length;
};

constexpr Id3v1Field kId3v1Fields[] = {
    {kTagTitle, 3, 30}, {kTagArtist, 33, 30}, {kTagAlbum, 63, 30}, {kTagDate, 93, 4}, {kTagComment, 97, 30},
};
// Version 1.1: a zero byte, then the track number, end the comment.
constexpr size_t kId3v1TrackMarker = 125;
constexpr size_t kId3v1Track = 126;
constexpr size_t kId3v1Genre = 127;

}  // namespace

uint64_t id3v2TagSize(const uint8_t* data, size_t size) {
  if (size < kId3v2HeaderSize || std::memcmp(data, "ID3", 3) != 0) return 0;
  // The size is four 7-bit bytes; a set top bit means this is no ID3v2 tag.
  uint64_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (data[i] & 0x80) return 0;
    body = body << 7 | data[i];
  }
  return kId3v2HeaderSize + body + ((data[5] & kFooterFlag) ? kId3v2HeaderSize : 0);
}

uint64_t readId3v2At(MediaSource& src, uint64_t offset, MediaInfo& info, uint64_t limit) {
  uint8_t bytes[kId3v2HeaderSize];
  if (offset >= limit || limit - offset < kId3v2HeaderSize || !src.readExact(offset, bytes, sizeof bytes)) return 0;
  Id3v2Header h;
  if (!readHeader(bytes, sizeof bytes, h)) return 0;
  if (unreadable(h)) return h.size;
  uint64_t bodyAt = offset + kId3v2HeaderSize;
  // A tag that claims more than its chunk holds is read as far as the chunk.
  uint64_t bodySize = std::min(h.body, limit - bodyAt);
  if (wholeTagUnsynchronised(h)) {
    // The frame sizes count resynchronised bytes: read the tag whole, within
    // the cap.
    std::vector<uint8_t> body = src.read(bodyAt, static_cast<size_t>(std::min<uint64_t>(bodySize, kMaxId3v2Read)));
    readBody(body.data(), body.size(), h, info);
    return h.size;
  }
  TagBodyReader read = [&src, bodyAt, bodySize](uint64_t at, size_t want) {
    if (at >= bodySize) return std::vector<uint8_t>();
    return src.read(bodyAt + at, static_cast<size_t>(std::min<uint64_t>(want, bodySize - at)));
  };
  readFrames(read, bodySize, h, info);
  return h.size;
}

bool isId3v1(const uint8_t* data) { return std::memcmp(data, "TAG", 3) == 0; }

std::vector<std::pair<std::string, std::string>> readId3v1(const uint8_t* data) {
  std::vector<std::pair<std::string, std::string>> tags;
  bool v11 = data[kId3v1TrackMarker] == 0 && data[kId3v1Track] != 0;
  for (const auto& f : kId3v1Fields) {
    const uint8_t* p = data + f.offset;
    size_t length = v11 && f.key == kTagComment ? kId3v1TrackMarker - f.offset : f.length;
    size_t n = 0;
    while (n < length && p[n] != 0) ++n;
    // Fields are padded with zeros or spaces.
    while (n > 0 && p[n - 1] == ' ') --n;
    if (n) tags.emplace_back(f.key, utf8OrLatin1(p, n));
  }
  if (v11) tags.emplace_back(kTagTrack, std::to_string(data[kId3v1Track]));
  // 255 stands for no genre.
  if (const char* genre = id3GenreName(data[kId3v1Genre])) tags.emplace_back(kTagGenre, genre);
  return tags;
}

}  // namespace qrn
