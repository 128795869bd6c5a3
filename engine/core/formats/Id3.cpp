#include "Id3.h"

#include <cstring>

#include "../ByteReader.h"
#include "../Tags.h"

namespace qrn {

namespace {

constexpr size_t kId3v2HeaderSize = 10;
constexpr uint8_t kId3v2FooterFlag = 0x10;
constexpr uint8_t kId3v2ExtendedHeaderFlag = 0x40;
constexpr size_t kId3v2FrameHeader = 10;

uint32_t syncsafe(uint32_t v) {
  return (v & 0x7F) | (v >> 8 & 0x7F) << 7 | (v >> 16 & 0x7F) << 14 | (v >> 24 & 0x7F) << 21;
}

// Text in one of the four ID3v2 encodings, as UTF-8.
std::string decodeText(const uint8_t* p, size_t n, uint8_t encoding) {
  switch (encoding) {
    case 0: {
      size_t len = 0;
      while (len < n && p[len]) ++len;
      return latin1ToUtf8(p, len);
    }
    case 1:
      // A byte-order mark says which; without one, little-endian is the usual.
      if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return utf16ToUtf8(p + 2, n - 2, true);
      if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return utf16ToUtf8(p + 2, n - 2, false);
      return utf16ToUtf8(p, n, false);
    case 2:
      return utf16ToUtf8(p, n, true);
    case 3: {
      size_t len = 0;
      while (len < n && p[len]) ++len;
      return std::string(reinterpret_cast<const char*>(p), len);
    }
    default:
      return "";
  }
}

struct Id3v1Field {
  const char* key;
  size_t offset;
  size_t length;
};

constexpr Id3v1Field kId3v1Fields[] = {
    {"title", 3, 30}, {"artist", 33, 30}, {"album", 63, 30}, {"date", 93, 4}, {"comment", 97, 28},
};

}  // namespace

uint64_t id3v2TagSize(const uint8_t* data, size_t size) {
  if (size < kId3v2HeaderSize || std::memcmp(data, "ID3", 3) != 0) return 0;
  // The size is four 7-bit bytes; a set top bit means this is no ID3v2 tag.
  uint64_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (data[i] & 0x80) return 0;
    body = body << 7 | data[i];
  }
  return kId3v2HeaderSize + body + ((data[5] & kId3v2FooterFlag) ? kId3v2HeaderSize : 0);
}

void readId3v2(const uint8_t* data, size_t n, MediaInfo& info) {
  if (id3v2TagSize(data, n) == 0) return;
  uint8_t version = data[3];
  if (version != 3 && version != 4) return;
  ByteReader r(data, n);
  r.skip(kId3v2HeaderSize);
  uint64_t body = id3v2TagSize(data, n) - kId3v2HeaderSize - ((data[5] & kId3v2FooterFlag) ? kId3v2HeaderSize : 0);
  ByteReader frames = r.sub(body);
  if (data[5] & kId3v2ExtendedHeaderFlag) {
    // Version 3 counts the size after its own four bytes; version 4 counts it
    // whole and writes it as a synchsafe number.
    uint32_t size = frames.be32();
    frames.skip(version == 4 ? (size >= 4 ? syncsafe(size) - 4 : 0) : size);
  }
  while (frames.has(kId3v2FrameHeader)) {
    char id[5] = {};
    frames.read(id, 4);
    if (id[0] == 0) break;  // padding
    uint32_t size = frames.be32();
    if (version == 4) size = syncsafe(size);
    frames.skip(2);  // flags
    if (size > frames.remaining()) break;
    ByteReader frame = frames.sub(size);
    if (id[0] != 'T' || std::strcmp(id, "TXXX") == 0 || size < 1) continue;
    uint8_t encoding = frame.u8();
    std::string value = decodeText(frame.here(), frame.remaining(), encoding);
    addTag(info, id, value);
  }
}

bool isId3v1(const uint8_t* data) { return std::memcmp(data, "TAG", 3) == 0; }

std::vector<std::pair<std::string, std::string>> readId3v1(const uint8_t* data) {
  std::vector<std::pair<std::string, std::string>> tags;
  for (const auto& f : kId3v1Fields) {
    const uint8_t* p = data + f.offset;
    size_t n = 0;
    while (n < f.length && p[n] != 0) ++n;
    // Fields are padded with zeros or spaces.
    while (n > 0 && p[n - 1] == ' ') --n;
    if (n) tags.emplace_back(f.key, latin1ToUtf8(p, n));
  }
  return tags;
}

}  // namespace qrn
