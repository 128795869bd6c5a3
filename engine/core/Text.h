// Text: decoding the text encodings that tags come in into UTF-8, the one
// encoding the core keeps (the DLL turns it into the ANSI code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrn {

// Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(const uint8_t* data, size_t n);

// UTF-16 (n bytes, big- or little-endian, no byte-order mark) as UTF-8, up
// to the first zero code unit; an odd last byte is ignored and an unpaired
// surrogate becomes U+FFFD.
std::string utf16ToUtf8(const uint8_t* data, size_t n, bool bigEndian);

// True when the n bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(const uint8_t* data, size_t n);

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (as Windows tools
// write 8-bit text without saying which); stops at the first zero byte.
std::string utf8OrLatin1(const uint8_t* data, size_t n);

// Length of data[0..n) without a UTF-8 sequence cut off at its end, so that
// a value read only in part is still recognised as UTF-8.
size_t withoutCutSequence(const uint8_t* data, size_t n);

// The text with ASCII letters in lower case (keys and names compared
// without regard to case).
std::string lowerAscii(std::string_view s);

}  // namespace qrn
