// The text the engine hands over: its lines and the 1,023-byte budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Formatter.h"

namespace qrn {
namespace {

// Identity converter: each line stays as it is.
std::string same(const std::string& s) { return s; }

// A stand-in for a double-byte code page: each non-ASCII character becomes
// the two bytes 0x82 0xA0, ASCII stays.
std::string doubleByte(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += "\x82\xA0";
  }
  return out;
}

// Splits on CRLF. The last piece is always pushed, so empty text yields one empty line, and a
// truncation marker ends up last.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

struct FitCase {
  const char* name;
  std::vector<std::string> lines;
  LineConverter convert;
  bool cut;
};

// With CRLF between lines, 1000 + 2 + 21 is exactly 1023 bytes and 22 y's is one over. Each
// converted double-byte line is 11 + 240 bytes, so twelve of them overflow.
TEST(FitLines, KeepsWholeLinesWithinTheBudget) {
  const std::string jp = "\xE6\x97\xA5\xE6\x9C\xAC";  // two characters
  std::string longJp;
  for (int i = 0; i < 60; ++i) longJp += jp;
  const FitCase cases[] = {
      {"fits", {"a", "b", "c"}, same, false},
      {"exactly the budget", {std::string(1000, 'x'), std::string(21, 'y')}, same, false},
      {"one byte over", {std::string(1000, 'x'), std::string(22, 'y')}, same, true},
      {"many lines", std::vector<std::string>(200, "Stream 1: Audio, PCM"), same, true},
      {"double-byte lines", std::vector<std::string>(12, "Tag title: " + longJp), doubleByte, true},
      {"first line too long", {std::string(2000, 'z'), "b"}, same, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = fitLines(c.lines, c.convert);
    EXPECT_LE(text.size(), kTextBudget);
    auto got = split(text);
    // The marker is the last line exactly when a cut is expected.
    EXPECT_EQ(got.back() == kTruncatedMarker, c.cut) << text.substr(0, 80);
    size_t kept = got.size() - (c.cut ? 1 : 0);
    ASSERT_LE(kept, c.lines.size());
    // What is kept is the converted lines themselves, in order, none cut.
    for (size_t i = 0; i < kept; ++i) EXPECT_EQ(got[i], c.convert(c.lines[i])) << i;
  }
}

TEST(FitLines, DoubleByteTextNeverEndsInsideACharacter) {
  std::vector<std::string> lines;
  // Lines of 1 + 2k bytes after conversion, so a byte cut would show as an
  // odd byte at the end of the kept text.
  for (int i = 0; i < 40; ++i) lines.push_back("T" + std::string(i % 7 + 1, ' ') + "\xE3\x81\x82\xE3\x81\x82");
  std::string text = fitLines(lines, doubleByte);
  EXPECT_LE(text.size(), kTextBudget);
  for (const auto& line : split(text)) {
    if (line == kTruncatedMarker) continue;
    ASSERT_GE(line.size(), 2u);
    // Each kept line must end with a whole pair.
    EXPECT_EQ(line.substr(line.size() - 2), "\x82\xA0");
  }
}

TEST(Utf8Prefix, NeverSplitsASequence) {
  // Byte lengths 1, 2, 3, 4 and 1; utf8Prefix counts characters, so 99 returns the whole string.
  const std::string s = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB5z";  // a, e-acute, sun, a 4-byte note, z
  const std::pair<size_t, std::string> cases[] = {
      {0, ""}, {1, "a"}, {2, "a\xC3\xA9"}, {3, "a\xC3\xA9\xE6\x97\xA5"},
      {4, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB5"}, {5, s}, {99, s},
  };
  for (const auto& [chars, want] : cases) {
    SCOPED_TRACE(chars);
    EXPECT_EQ(utf8Prefix(s, chars), want);
  }
}

// A default MediaInfo is not opened. Opened but not recognised, the line is expected to give the
// file size instead.
TEST(FormatLines, CannotOpenAndUnknownAreOneLineEach) {
  MediaInfo closed;
  auto lines = formatLines(closed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Cannot open"), std::string::npos);

  MediaInfo unknown;
  unknown.opened = true;
  unknown.fileSize = 4242;
  lines = formatLines(unknown);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Unknown"), std::string::npos);
  EXPECT_NE(lines[0].find("4242 bytes"), std::string::npos);
}

TEST(FormatLines, StreamsTagsAndExtraLines) {
  MediaInfo info;
  info.opened = info.recognised = true;
  info.container = "AVI";
  info.fileSize = 1000;
  info.duration = 61.5;
  info.bitRate = 130;
  StreamInfo v;
  v.kind = StreamKind::Video;
  v.codec = "MPEG-4 Visual";
  v.width = 720;
  v.height = 576;
  v.frameRate = 25;
  v.darNum = 16;
  v.darDen = 9;
  StreamInfo a;
  a.kind = StreamKind::Audio;
  a.codec = "PCM";
  a.sampleRate = 48000;
  a.channels = 2;
  a.bitDepth = 16;
  a.bitRate = 1536000;
  a.language = "jpn";
  a.title = "Commentary\nline";
  a.defaultTrack = true;
  a.forced = true;
  StreamInfo dsd;
  dsd.kind = StreamKind::Audio;
  dsd.codec = "DSD";
  dsd.profile = "DSD64";
  dsd.sampleRate = 2822400;
  dsd.channels = 1;
  dsd.bitDepth = 1;
  info.streams = {v, a, dsd};
  // Expected: the line break becomes a space, CRLF two spaces, and the tab one space. The
  // over-long title is cut to kMaxTagValueChars characters plus "...", and title is listed before
  // comment although comment comes first here.
  info.tags = {{"comment", "two\r\nlines\tand a tab"}, {"title", std::string(kMaxTagValueChars + 5, 'x')}};
  info.audioDelay = AudioDelay{kDelayMsec, 1080, 48000};
  info.chapters = 4;
  info.cover = {"JPEG", 245760};
  auto lines = formatLines(info);
  const std::vector<std::string> want = {
      "Format: AVI",
      "File size: 1000 bytes",
      "Duration: 00:01:01.500 (61.500 s)",
      "Overall bit rate: 130 b/s",
      "Stream 1: Video, MPEG-4 Visual, 720x576, 25.000 fps, DAR 16:9",
      "Stream 2: Audio, PCM, 48000 Hz, 2 channels, 16 bits, 1536 kb/s, language jpn, title \"Commentary line\", "
      "default, forced",
      "Stream 3: Audio, DSD (DSD64), 2822400 Hz, 1 channel, 1 bit",
      "Audio delay: 12 ms",
      "Chapters: 4",
      "Cover: JPEG, 245760 bytes",
      "Tag title: " + std::string(kMaxTagValueChars, 'x') + "...",
      "Tag comment: two  lines and a tab",
  };
  EXPECT_EQ(lines, want);
}

// Damaged headers can give any duration; the text must still be sane.
TEST(FormatLines, ImplausibleDurationsAndRates) {
  MediaInfo info;
  info.opened = info.recognised = true;
  info.container = "AVI";
  // Both values are too large for the hh:mm:ss form, so only seconds in exponent form are
  // expected.
  info.duration = 9.6e19;
  StreamInfo v;
  v.kind = StreamKind::Video;
  v.duration = 1e300;
  info.streams = {v};
  auto lines = formatLines(info);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Duration: 9.6e+19 s");
  EXPECT_EQ(lines[3], "Stream 1: Video, unknown codec, 1e+300 s");
}

}  // namespace
}  // namespace qrn
