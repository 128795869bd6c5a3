#include "TagText.h"

#include "../../Text.h"

namespace qrn {

namespace {

// A UTF-8 character has at most three bytes after its first.
constexpr int kMaxContinuationBytes = 3;

}  // namespace

std::string tagText(const uint8_t* data, size_t n, size_t maxBytes) {
  if (n > maxBytes) {
    n = maxBytes;
    // The byte after the cut continues a character: cut before that character.
    for (int i = 0; i < kMaxContinuationBytes && n > 0 && (data[n] & 0xC0) == 0x80; ++i) --n;
  }
  return utf8OrLatin1(data, n);
}

}  // namespace qrn
