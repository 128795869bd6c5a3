#include "Id3v2Text.h"

#include <cstring>

#include "Genres.h"
#include "TextDecoding.h"

namespace qrn {

namespace {

bool isWide(uint8_t encoding) { return encoding == kId3Utf16 || encoding == kId3Utf16Be; }

bool allDigits(const std::string& s) {
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The genre a reference inside "(...)" names; empty when it names none.
std::string genreReference(const std::string& ref) {
  if (ref == "RX") return "Remix";
  if (ref == "CR") return "Cover";
  if (!allDigits(ref)) return "";
  const char* name = id3GenreName(static_cast<unsigned>(std::stoi(ref)));
  return name ? name : "";
}

}  // namespace

std::vector<uint8_t> removeUnsync(const uint8_t* data, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(data[i]);
    if (data[i] == 0xFF && i + 1 < n && data[i + 1] == 0x00) ++i;
  }
  return out;
}

size_t id3StringLength(const uint8_t* data, size_t n, uint8_t encoding, size_t& next) {
  if (isWide(encoding)) {
    // A zero code unit, at an even offset.
    for (size_t i = 0; n >= 2 && i <= n - 2; i += 2) {
      if (data[i] == 0 && data[i + 1] == 0) {
        next = i + 2;
        return i;
      }
    }
    next = n;
    return n;
  }
  const void* nul = std::memchr(data, 0, n);
  size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : n;
  next = nul ? len + 1 : n;
  return len;
}

std::string decodeId3String(const uint8_t* data, size_t n, uint8_t encoding) {
  switch (encoding) {
    case kId3Latin1:
      return latin1ToUtf8(data, n);
    case kId3Utf16: {
      std::string text;
      if (utf16WithMark(data, n, text)) return text;
      // No byte-order mark: ASCII letters have their zero byte first in
      // big-endian text.
      size_t zeroFirst = 0, zeroSecond = 0;
      for (size_t i = 0; n >= 2 && i <= n - 2; i += 2) {
        zeroFirst += data[i] == 0 && data[i + 1] != 0;
        zeroSecond += data[i + 1] == 0 && data[i] != 0;
      }
      return utf16ToUtf8(data, n, zeroFirst > zeroSecond);
    }
    case kId3Utf16Be:
      return utf16ToUtf8(data, n, true);
    case kId3Utf8:
      // Some taggers write Latin-1 and call it UTF-8.
      return utf8OrLatin1(data, n);
    default:
      return "";
  }
}

std::string decodeId3Text(const uint8_t* data, size_t n, uint8_t encoding) {
  std::string out;
  size_t pos = 0;
  while (pos < n) {
    size_t next;
    size_t len = id3StringLength(data + pos, n - pos, encoding, next);
    std::string s = decodeId3String(data + pos, len, encoding);
    if (!s.empty()) out += (out.empty() ? "" : ";") + s;
    pos += next;
  }
  return out;
}

std::string id3GenreText(const std::string& value) {
  if (allDigits(value)) {
    std::string name = genreReference(value);
    return name.empty() ? value : name;
  }
  if (value == "RX" || value == "CR") return genreReference(value);
  std::string names;
  size_t pos = 0;
  while (pos < value.size() && value[pos] == '(') {
    // "((" escapes a refinement that starts with "(".
    if (pos + 1 < value.size() && value[pos + 1] == '(') return value.substr(pos + 1);
    size_t close = value.find(')', pos);
    if (close == std::string::npos) break;
    std::string name = genreReference(value.substr(pos + 1, close - pos - 1));
    if (name.empty()) break;
    names += (names.empty() ? "" : ";") + name;
    pos = close + 1;
  }
  if (pos == 0) return value;
  // The text after the references refines them and is the better name.
  std::string refinement = value.substr(pos);
  return refinement.empty() ? names : refinement;
}

uint32_t syncsafe32(const uint8_t* p) {
  return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

}  // namespace qrn
