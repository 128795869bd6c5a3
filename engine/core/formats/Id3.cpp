#include "Id3.h"

#include <cstring>

namespace qrn {

namespace {

constexpr size_t kId3v2HeaderSize = 10;
constexpr uint8_t kId3v2FooterFlag = 0x10;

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

void readId3v2(const uint8_t*, size_t, MediaInfo&) {}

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
