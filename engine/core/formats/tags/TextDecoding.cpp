/*
 * Decodes the byte encodings that tag values arrive in to UTF-8, each converter emitting one code
 * point at a time through appendUtf8. utf8OrLatin1 cuts at the first zero byte, checks the rest
 * with isValidUtf8, and either copies it or reads every byte as Latin-1. tagText bounds a value
 * first and trims a split trailing sequence with withoutCutSequence, so the check does not fail on
 * it.
 */
#include "TextDecoding.h"

#include <cstring>

namespace qrn {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Mac OS Roman bytes 0x80-0xFF as UTF-8 (0xDB is the euro sign since Mac OS 8.5).
constexpr const char* kMacRoman[128] = {
    "\xc3\x84", "\xc3\x85", "\xc3\x87", "\xc3\x89", "\xc3\x91", "\xc3\x96", "\xc3\x9c", "\xc3\xa1",
    "\xc3\xa0", "\xc3\xa2", "\xc3\xa4", "\xc3\xa3", "\xc3\xa5", "\xc3\xa7", "\xc3\xa9", "\xc3\xa8",
    "\xc3\xaa", "\xc3\xab", "\xc3\xad", "\xc3\xac", "\xc3\xae", "\xc3\xaf", "\xc3\xb1", "\xc3\xb3",
    "\xc3\xb2", "\xc3\xb4", "\xc3\xb6", "\xc3\xb5", "\xc3\xba", "\xc3\xb9", "\xc3\xbb", "\xc3\xbc",
    "\xe2\x80\xa0", "\xc2\xb0", "\xc2\xa2", "\xc2\xa3", "\xc2\xa7", "\xe2\x80\xa2", "\xc2\xb6", "\xc3\x9f",
    "\xc2\xae", "\xc2\xa9", "\xe2\x84\xa2", "\xc2\xb4", "\xc2\xa8", "\xe2\x89\xa0", "\xc3\x86", "\xc3\x98",
    "\xe2\x88\x9e", "\xc2\xb1", "\xe2\x89\xa4", "\xe2\x89\xa5", "\xc2\xa5", "\xc2\xb5", "\xe2\x88\x82", "\xe2\x88\x91",
    "\xe2\x88\x8f", "\xcf\x80", "\xe2\x88\xab", "\xc2\xaa", "\xc2\xba", "\xce\xa9", "\xc3\xa6", "\xc3\xb8",
    "\xc2\xbf", "\xc2\xa1", "\xc2\xac", "\xe2\x88\x9a", "\xc6\x92", "\xe2\x89\x88", "\xe2\x88\x86", "\xc2\xab",
    "\xc2\xbb", "\xe2\x80\xa6", "\xc2\xa0", "\xc3\x80", "\xc3\x83", "\xc3\x95", "\xc5\x92", "\xc5\x93",
    "\xe2\x80\x93", "\xe2\x80\x94", "\xe2\x80\x9c", "\xe2\x80\x9d", "\xe2\x80\x98", "\xe2\x80\x99", "\xc3\xb7", "\xe2\x97\x8a",
    "\xc3\xbf", "\xc5\xb8", "\xe2\x81\x84", "\xe2\x82\xac", "\xe2\x80\xb9", "\xe2\x80\xba", "\xef\xac\x81", "\xef\xac\x82",
    "\xe2\x80\xa1", "\xc2\xb7", "\xe2\x80\x9a", "\xe2\x80\x9e", "\xe2\x80\xb0", "\xc3\x82", "\xc3\x8a", "\xc3\x81",
    "\xc3\x8b", "\xc3\x88", "\xc3\x8d", "\xc3\x8e", "\xc3\x8f", "\xc3\x8c", "\xc3\x93", "\xc3\x94",
    "\xef\xa3\xbf", "\xc3\x92", "\xc3\x9a", "\xc3\x9b", "\xc3\x99", "\xc4\xb1", "\xcb\x86", "\xcb\x9c",
    "\xc2\xaf", "\xcb\x98", "\xcb\x99", "\xcb\x9a", "\xc2\xb8", "\xcb\x9d", "\xcb\x9b", "\xcb\x87",
};

// Only A to Z change, with no locale, so the bytes of multi-byte UTF-8 characters pass through
// unchanged.
char lowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The callers here pass at most U+10FFFF. For example, é (U+00E9) takes the two-byte branch: 0xC0
// | 0xE9 >> 6 gives 0xC3, and 0x80 | (0xE9 & 0x3F) gives 0xA9.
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
  // Each byte is its own code point, so the output is between n and 2n bytes; zero bytes are
  // copied, not treated as an end.
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) appendUtf8(out, data[i]);
  return out;
}

std::string utf16ToUtf8(const uint8_t* data, size_t n, bool bigEndian) {
  std::string out;
  size_t units = n / 2;
  auto unit = [&](size_t i) -> uint32_t {
    const uint8_t* p = data + 2 * i;
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = unit(i);
    if (u == 0) break;
    // A high surrogate needs a low one in the next unit: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. When the next unit is not a low surrogate, or there is none, the high one
    // becomes U+FFFD below and the next unit is decoded on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

bool utf16WithMark(const uint8_t* data, size_t n, std::string& out) {
  if (n < 2) return false;
  bool bigEndian = data[0] == 0xFE && data[1] == 0xFF;
  if (!bigEndian && !(data[0] == 0xFF && data[1] == 0xFE)) return false;
  out = utf16ToUtf8(data + 2, n - 2, bigEndian);
  return true;
}

std::string macRomanToUtf8(const uint8_t* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && data[i]; ++i) {
    if (data[i] < 0x80) out += static_cast<char>(data[i]);
    else out += kMacRoman[data[i] - 0x80];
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
    // The whole sequence must end inside the n bytes; n - i - 1 cannot wrap, since i < n.
    if (extra > n - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (data[i + k] & 0x3F);
    }
    // Rejects overlong forms by the minimum for the length (C0 80 decodes to 0, below 0x80),
    // values past U+10FFFF (F4 90 80 80), and encoded surrogates (ED A0 80).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string utf8OrLatin1(const uint8_t* data, size_t n) {
  if (n == 0) return std::string();
  const void* nul = std::memchr(data, 0, n);
  if (nul) n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
  // One invalid sequence anywhere makes the whole value Latin-1, so valid multi-byte characters
  // elsewhere in it come out as two or more characters each.
  if (isValidUtf8(data, n)) return std::string(reinterpret_cast<const char*>(data), n);
  return latin1ToUtf8(data, n);
}

size_t withoutCutSequence(const uint8_t* data, size_t n) {
  // Walks back over at most four bytes to the last lead byte and drops that byte's sequence when
  // it needs more bytes than follow it. Data ending E2 82 gives n - 2, since E2 needs three bytes,
  // while data ending E2 82 AC keeps n. When the last four bytes are all continuation bytes, n
  // stands.
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    uint8_t b = data[n - back];
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: look further back
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

std::string tagText(const uint8_t* data, size_t n, bool cut) {
  if (n > kMaxTagTextBytes) {
    n = kMaxTagTextBytes;
    cut = true;
  }
  // Only a cut value is trimmed; a complete value keeps a broken final sequence, so it is read as
  // Latin-1.
  return utf8OrLatin1(data, cut ? withoutCutSequence(data, n) : n);
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAsciiChar(c);
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAsciiChar(a[i]) != lowerAsciiChar(b[i])) return false;
  return true;
}

}  // namespace qrn
