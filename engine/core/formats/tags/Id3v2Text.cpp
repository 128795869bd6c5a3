/*
 * Decodes the parts of ID3v2 frame contents: unsynchronisation, terminated strings in the four
 * text encodings, multi-value text, the version 2 and 3 date built from its parts, genre
 * references and synchsafe numbers. Frame readers call id3StringLength to find where a string ends
 * and the next field begins, then decode only that string's bytes; decodeId3Values repeats this
 * across a frame, and decodeId3Text joins the values again.
 */
#include "Id3v2Text.h"

#include <cstring>

#include "../../Tags.h"
#include "Genres.h"
#include "TextDecoding.h"

namespace qrn {

namespace {

// The number of the two digits at s[at]; -1 when they are not both digits.
int twoDigits(const std::string& s, size_t at) {
  // The size test comes first, so short or empty strings are refused before any index is read;
  // "2004" at 2 gives 4.
  if (s.size() < at + 2 || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

bool isWide(uint8_t encoding) { return encoding == kId3Utf16 || encoding == kId3Utf16Be; }

bool allDigits(const std::string& s) {
  // At most three digits, which keeps std::stoi in genreReference well inside int.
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

// Drops the zero byte after each 0xFF, so FF 00 E0 becomes FF E0; a lone trailing 0xFF is kept,
// and the output is never longer than the input.
std::vector<uint8_t> removeUnsync(const uint8_t* data, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(data[i]);
    if (data[i] == 0xFF && i + 1 < n && data[i + 1] == 0x00) ++i;
  }
  return out;
}

// next is where the following field starts: past the terminator when one is found, else n, the
// same as the returned length.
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
      // Ties, such as text with no ASCII letters, fall back to little-endian.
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

std::vector<std::string> decodeId3Values(const uint8_t* data, size_t n, uint8_t encoding) {
  std::vector<std::string> values;
  size_t pos = 0;
  while (pos < n) {
    size_t next;
    size_t len = id3StringLength(data + pos, n - pos, encoding, next);
    std::string s = decodeId3String(data + pos, len, encoding);
    // Empty strings are dropped, so doubled terminators or trailing padding add no values.
    if (!s.empty()) values.push_back(std::move(s));
    pos += next;
  }
  return values;
}

std::string decodeId3Text(const uint8_t* data, size_t n, uint8_t encoding) {
  std::string out;
  for (const std::string& value : decodeId3Values(data, n, encoding)) joinTagValue(out, value);
  return out;
}

std::string id3DateFromParts(const std::string& year, const std::string& dayMonth, const std::string& time) {
  // Parts come as YYYY, DDMM and HHMM: "2004", "2503" and "1430" give "2004-03-25T14:30", a bad
  // day or month gives just "2004", and a bad time gives "2004-03-25".
  if (twoDigits(year, 0) < 0 || twoDigits(year, 2) < 0 || year.size() != 4) return year;
  int day = twoDigits(dayMonth, 0), month = twoDigits(dayMonth, 2);
  if (dayMonth.size() != 4 || day < 1 || day > 31 || month < 1 || month > 12) return year;
  std::string date = year + "-" + dayMonth.substr(2, 2) + "-" + dayMonth.substr(0, 2);
  int hour = twoDigits(time, 0), minute = twoDigits(time, 2);
  if (time.size() != 4 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return date;
  return date + "T" + time.substr(0, 2) + ":" + time.substr(2, 2);
}

std::string id3GenreText(const std::string& value) {
  if (allDigits(value)) {
    std::string name = genreReference(value);
    return name.empty() ? value : name;
  }
  if (value == "RX" || value == "CR") return genreReference(value);
  std::string names;
  size_t pos = 0;
  // Each leading "(n)" is resolved and joined; an unknown reference stops the scan, and the rest
  // from it is returned as the refinement, so "(17)" gives "Rock" but "(17)(999)" gives "(999)".
  while (pos < value.size() && value[pos] == '(') {
    // "((" escapes a refinement that starts with "(".
    if (pos + 1 < value.size() && value[pos + 1] == '(') return value.substr(pos + 1);
    size_t close = value.find(')', pos);
    if (close == std::string::npos) break;
    std::string name = genreReference(value.substr(pos + 1, close - pos - 1));
    if (name.empty()) break;
    joinTagValue(names, name);
    pos = close + 1;
  }
  if (pos == 0) return value;
  // The text after the references refines them and is the better name.
  std::string refinement = value.substr(pos);
  return refinement.empty() ? names : refinement;
}

uint32_t syncsafe32(const uint8_t* p) {
  // Takes the low seven bits of each byte, big-endian: 00 00 02 01 gives 2 × 128 + 1 = 257.
  return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

}  // namespace qrn
