#include "Ape.h"

#include <cctype>
#include <cstring>
#include <string>

#include "../ByteReader.h"
#include "../Tags.h"

namespace qrn {

namespace {

constexpr size_t kApeFooterSize = 32;
constexpr uint32_t kMaxApeItems = 64;
// Item flags bits 1-2: 0 is UTF-8 text; binary and links are not shown.
constexpr uint32_t kApeItemTypeMask = 6;
constexpr uint32_t kApeHasHeaderFlag = 1u << 31;

}  // namespace

uint64_t readApeTag(const uint8_t* data, size_t end, MediaInfo& info) {
  if (end < kApeFooterSize) return 0;
  ByteReader f(data + end - kApeFooterSize, kApeFooterSize);
  if (std::memcmp(f.here(), "APETAGEX", 8) != 0) return 0;
  f.skip(12);  // preamble and version
  uint32_t tagSize = f.le32();  // items and footer, not the optional header
  uint32_t count = f.le32();
  uint32_t flags = f.le32();
  uint64_t whole = uint64_t(tagSize) + ((flags & kApeHasHeaderFlag) ? kApeFooterSize : 0);
  // A tag that starts before the window still counts, but its items are lost.
  if (tagSize < kApeFooterSize || tagSize > end) return whole;
  ByteReader r(data + end - tagSize, tagSize - kApeFooterSize);
  for (uint32_t i = 0; i < count && i < kMaxApeItems; ++i) {
    uint32_t valueSize = r.le32();
    uint32_t itemFlags = r.le32();
    const uint8_t* key = r.here();
    const void* nul = std::memchr(key, 0, r.remaining());
    if (r.failed() || !nul) break;
    size_t keyLength = static_cast<const uint8_t*>(nul) - key;
    r.skip(keyLength + 1);
    if (valueSize > r.remaining()) break;
    std::string value(reinterpret_cast<const char*>(r.here()), valueSize);
    r.skip(valueSize);
    if ((itemFlags & kApeItemTypeMask) != 0) continue;
    std::string name(reinterpret_cast<const char*>(key), keyLength);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Multiple values are separated by zero bytes.
    for (char& c : value)
      if (c == '\0') c = ';';
    addTag(info, name, value);
  }
  return whole;
}

}  // namespace qrn
