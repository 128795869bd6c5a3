/*
 * Turns the text encodings found in tags (Latin-1, UTF-16 of either byte order, or bytes that may
 * be either UTF-8 or Latin-1) into UTF-8. All conversions append through one encoder of code
 * points. Helpers check UTF-8 strictly, lower-case ASCII and trim a sequence cut off at the end of
 * a buffer.
 */
#include "Text.h"

#include <cctype>
#include <cstring>

namespace qrn {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Latin-1 0xE9 becomes C3 A9, that is, 0xC0|(0xE9>>6) followed by 0x80|(0xE9&0x3F).
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string latin1ToUtf8(const uint8_t* data, size_t n) {
  std::string out;
  out.reserve(n);
  // Each byte is its own code point; bytes from 0x80 up take two UTF-8 bytes, so the reserve is a
  // lower bound.
  for (size_t i = 0; i < n; ++i) appendUtf8(out, data[i]);
  return out;
}

std::string utf16ToUtf8(const uint8_t* data, size_t n, bool bigEndian) {
  std::string out;
  // An odd final byte is ignored.
  size_t units = n / 2;
  auto unit = [&](size_t i) -> uint32_t {
    const uint8_t* p = data + 2 * i;
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = unit(i);
    // The first zero unit ends the text.
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate with no partner becomes U+FFFD.
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

bool isValidUtf8(const uint8_t* data, size_t n) {
  size_t i = 0;
  while (i < n) {
    uint8_t c = data[i];
    size_t extra;
    uint32_t cp, min;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else return false;
    // Here i < n, so n - i - 1 cannot wrap.
    if (extra > n - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (data[i + k] & 0x3F);
    }
    // This rejects overlong forms, values above U+10FFFF and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string utf8OrLatin1(const uint8_t* data, size_t n) {
  if (n == 0) return std::string();
  const void* nul = std::memchr(data, 0, n);
  // The text ends at the first NUL.
  if (nul) n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
  if (isValidUtf8(data, n)) return std::string(reinterpret_cast<const char*>(data), n);
  return latin1ToUtf8(data, n);
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  // The cast keeps bytes from 0x80 up from reaching tolower as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

size_t withoutCutSequence(const uint8_t* data, size_t n) {
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    uint8_t b = data[n - back];
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: look further back
    // For data ending in E2 82, back reaches 2 at E2, whose length 3 exceeds 2, so n - 2 is
    // returned; a complete E2 82 AC keeps n.
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace qrn
