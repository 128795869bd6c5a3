// Id3v2Text: the byte-level pieces of ID3v2 frames: unsynchronisation, the
// four text encodings with their terminators, and genre references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

// Text encodings of ID3v2 frames.
enum Id3Encoding : uint8_t { kId3Latin1 = 0, kId3Utf16 = 1, kId3Utf16Be = 2, kId3Utf8 = 3 };

// The bytes with unsynchronisation undone: every 0xFF 0x00 becomes 0xFF.
std::vector<uint8_t> removeUnsync(const uint8_t* data, size_t n);

// A synchsafe 32-bit number: four bytes of seven bits each, big-endian.
uint32_t syncsafe32(const uint8_t* p);

// Length of the first string in data (n bytes, in the given encoding) and,
// in next, where the string after its terminator starts (n when the string
// runs to the end).
size_t id3StringLength(const uint8_t* data, size_t n, uint8_t encoding, size_t& next);

// One string as UTF-8. UTF-16 with a byte-order mark follows it; without
// one, the byte order is guessed from where the zero bytes of ASCII text
// fall (little-endian when nothing tells). An unknown encoding gives "".
std::string decodeId3String(const uint8_t* data, size_t n, uint8_t encoding);

// Every string of a text frame's body (ID3v2.4 separates several values
// with terminators), empty ones left out.
std::vector<std::string> decodeId3Values(const uint8_t* data, size_t n, uint8_t encoding);

// The same values joined by kTagValueSeparator (Tags.h).
std::string decodeId3Text(const uint8_t* data, size_t n, uint8_t encoding);

// The date of versions 2.2 and 2.3 in parts (year "2019", day and month
// "1503", time "1230") as version 2.4's TDRC gives it: "2019-03-15T12:30".
// A part that is not a valid day and month or time is left out with what
// follows it; a year that is not four digits is given as it is.
std::string id3DateFromParts(const std::string& year, const std::string& dayMonth, const std::string& time);

// One TCON value with genre references made names: "(52)" and "52" give
// "Electronic", "(17)(52)" "Rock; Electronic", "(52)Refinement" the
// refinement, "(RX)" "Remix", "(CR)" "Cover", "((text" "(text"; anything
// else stays as it is.
std::string id3GenreText(const std::string& value);

}  // namespace qrn
