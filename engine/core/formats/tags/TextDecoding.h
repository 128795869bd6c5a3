// TextDecoding: the text encodings tags come in, decoded to UTF-8, the one
// encoding the core keeps (the DLL turns it into the ANSI code page):
// Latin-1, UTF-16 in either byte order or by its byte-order mark, Mac OS
// Roman, the UTF-8 check, and values cut on a character boundary.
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

// UTF-16 that starts with a byte-order mark, as UTF-8 in out (the mark
// left out); false, out untouched, when the bytes start with no mark.
bool utf16WithMark(const uint8_t* data, size_t n, std::string& out);

// Mac OS Roman bytes (QuickTime's classic text) as UTF-8, up to the first
// zero byte.
std::string macRomanToUtf8(const uint8_t* data, size_t n);

// True when the n bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(const uint8_t* data, size_t n);

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (as Windows tools
// write 8-bit text without saying which); stops at the first zero byte.
std::string utf8OrLatin1(const uint8_t* data, size_t n);

// Length of data[0..n) without a UTF-8 sequence cut off at its end, so that
// a value cut at a byte bound is still recognised as UTF-8.
size_t withoutCutSequence(const uint8_t* data, size_t n);

// Most bytes of one tag value kept; the report shows far fewer characters.
constexpr size_t kMaxTagTextBytes = 1024;

// A tag value of unknown length as UTF-8 text (UTF-8 when valid, else
// Latin-1, up to the first zero byte): at most kMaxTagTextBytes of it, cut
// where a character starts when it goes on past them or past the n bytes
// at hand (cut: the value is longer than n).
std::string tagText(const uint8_t* data, size_t n, bool cut = false);

// The text with ASCII letters in lower case (keys and names compared
// without regard to case).
std::string lowerAscii(std::string_view s);

// True when a and b are the same but for the case of ASCII letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qrn
