#include "Info.h"

#include <cstring>
#include <string>
#include <string_view>

#include "../../ByteReader.h"
#include "../../Tags.h"
#include "../tags/TextDecoding.h"

namespace qrn {

namespace {

// Pairs read at most, whatever the count claims.
constexpr uint32_t kMaxEntries = 256;

// CAF's info keys where they differ from ours (title, artist, album, genre
// and composer are ours already).
constexpr TagName kInfoKeys[] = {
    {"track number", kTagTrack},
    {"year", kTagDate},
    {"recorded date", kTagDate},
    {"comments", kTagComment},
    {"encoding application", kTagEncoder},
    {"source encoder", kTagEncoder},
    {"approximate duration in seconds", kTagDuration},
    {"nominal bit rate", kTagStreamFormat},
    {"source bit depth", kTagStreamFormat},
    {"channel configuration", kTagStreamFormat},
    {"channel layout", kTagStreamFormat},
    {"edit count", kTagEditHistory},
};

// The next zero-terminated string; false when no terminator is left, unless
// the chunk is whole and the string ends with it.
bool nextString(ByteReader& r, bool whole, std::string_view& out) {
  if (r.remaining() == 0) return false;
  const void* nul = std::memchr(r.here(), 0, r.remaining());
  if (!nul && !whole) return false;
  size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - r.here()) : r.remaining();
  out = std::string_view(reinterpret_cast<const char*>(r.here()), n);
  r.skip(nul ? n + 1 : n);
  return true;
}

}  // namespace

void readCafInfo(const uint8_t* data, size_t n, bool whole, MediaInfo& info) {
  ByteReader r(data, n);
  uint32_t count = r.be32();
  if (r.failed()) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (i == kMaxEntries) {
      noteLeftOut(info, "info entries after the first " + std::to_string(kMaxEntries));
      return;
    }
    if (!nextString(r, whole, key) || !nextString(r, whole, value)) return;
    // Keys become report labels: only well-formed text is taken.
    if (!isValidUtf8(reinterpret_cast<const uint8_t*>(key.data()), key.size())) continue;
    std::string text = utf8OrLatin1(reinterpret_cast<const uint8_t*>(value.data()), value.size());
    addTag(info, kInfoKeys, key, text);
  }
}

}  // namespace qrn
