// The text decoders that bring every tag value to UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/tags/TextDecoding.h"

namespace qrn {
namespace {

// Passes the string's bytes unchanged as the UTF-16 input, so each case spells its code units in
// their byte order.
std::string utf16(const std::string& bytes, bool bigEndian) {
  return utf16ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bigEndian);
}

TEST(Utf16ToUtf8, BothByteOrdersSurrogatesAndDamage) {
  const struct {
    const char* name;
    std::string bytes;
    bool bigEndian;
    std::string want;
  } cases[] = {
      {"ASCII little-endian", std::string("H\0i\0", 4), false, "Hi"},
      {"ASCII big-endian", std::string("\0H\0i", 4), true, "Hi"},
      {"Japanese", std::string("\xE5\x65\x2C\x67", 4), false, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"Latin-1 accent", std::string("\xE9\0", 2), false, "\xC3\xA9"},
      {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},
      {"lone high surrogate", std::string("\x3D\xD8" "A\0", 4), false, "\xEF\xBF\xBD" "A"},
      {"lone low surrogate", std::string("\x00\xDE", 2), false, "\xEF\xBF\xBD"},
      {"stops at zero", std::string("A\0\0\0B\0", 6), false, "A"},
      {"odd last byte", std::string("A\0B", 3), false, "A"},
  };
  // A surrogate pair makes one code point above U+FFFF, which takes four UTF-8 bytes. A surrogate
  // without its partner becomes U+FFFD (EF BF BD) and decoding goes on. A zero unit ends the text,
  // and a lone odd byte is dropped.
  for (const auto& c : cases) EXPECT_EQ(utf16(c.bytes, c.bigEndian), c.want) << c.name;
}

TEST(Utf8OrLatin1, ValidUtf8StaysElseLatin1) {
  const struct {
    const char* name;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"ASCII", "Sine", "Sine"},
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Latin-1", "Caf\xE9", "Caf\xC3\xA9"},
      {"overlong slash is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"cut sequence is not UTF-8", "\xE6\x97", "\xC3\xA6\xC2\x97"},
      {"zero ends the text", std::string("Tone\0junk", 9), "Tone"},
  };
  // Any byte that breaks UTF-8 makes the whole value Latin-1, so each byte at or above 0x80
  // becomes two bytes, as E9 becomes C3 A9; ASCII passes unchanged either way.
  for (const auto& c : cases)
    EXPECT_EQ(utf8OrLatin1(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.want) << c.name;
  EXPECT_EQ(utf8OrLatin1(nullptr, 0), "");
}

std::string marked(const std::string& bytes) {
  // Starting from a non-empty value shows that a bare mark clears the output instead of leaving it
  // as it was.
  std::string out = "untouched";
  return utf16WithMark(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out) ? out : "no mark";
}

// FF FE means little-endian and FE FF big-endian. Without either mark, or with fewer than two
// bytes, the call returns false.
TEST(Utf16WithMark, EitherByteOrderByItsMark) {
  EXPECT_EQ(marked(std::string("\xFF\xFEH\0i\0", 6)), "Hi");
  EXPECT_EQ(marked(std::string("\xFE\xFF\0H\0i", 6)), "Hi");
  EXPECT_EQ(marked(std::string("\xFE\xFF", 2)), "");
  EXPECT_EQ(marked(std::string("H\0i\0", 4)), "no mark");
  EXPECT_EQ(marked("\xFF"), "no mark");
}

TEST(TagText, CutValuesStayWholeCharacters) {
  // "日本" is six bytes; Latin-1 "é" is one.
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";
  const struct {
    const char* name;
    std::string bytes;
    bool cut;
    std::string want;
  } cases[] = {
      {"whole", japanese, false, japanese},
      {"cut after a whole character", japanese, true, japanese},
      {"cut inside a character", japanese.substr(0, 5), true, "\xE6\x97\xA5"},
      {"cut after a lead byte", japanese.substr(0, 4), true, "\xE6\x97\xA5"},
      {"Latin-1", "Caf\xE9", false, "Caf\xC3\xA9"},
      {"beyond the bound", std::string(kMaxTagTextBytes - 1, 'a') + japanese, false,
       std::string(kMaxTagTextBytes - 1, 'a')},
  };
  // With cut set, a partial UTF-8 sequence at the end is dropped, so five bytes keep only the
  // first three-byte character. The bound works the same way: the last character falls wholly
  // outside it instead of being split.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tagText(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.cut), c.want);
  }
}

}  // namespace
}  // namespace qrn
