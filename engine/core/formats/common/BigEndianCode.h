// BigEndianCode: four-character codes as big-endian formats (MP4 boxes,
// AIFF, CAF, FLV) store them, and their text for codes the engine has no
// name for.
#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// The code as a big-endian 32-bit value read from the file.
constexpr uint32_t bigEndianCode(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// The code's four characters; bytes outside printable ASCII become '.'.
inline std::string bigEndianCodeText(uint32_t code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>(code >> shift & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return s;
}

}  // namespace qrn
