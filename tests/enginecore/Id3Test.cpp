// ID3v2 tags (versions 2.2 to 2.4) and ID3v1 tags: the text encodings,
// unsynchronisation, frame flags, genres, pictures and damaged sizes, over
// tags built byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PieceFile.h"
#include "core/Analyze.h"
#include "core/formats/Formats.h"
#include "core/formats/tags/Id3.h"
#include "core/formats/tags/Genres.h"
#include "core/formats/tags/Id3v2Text.h"

namespace qrn {
namespace {

using TagList = std::vector<std::pair<std::string, std::string>>;

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Four bytes of a 32-bit value, highest first; the char conversion keeps the low eight bits of
// each shift, so 200 gives 00 00 00 C8.
std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// Seven bits per byte with each top bit clear, so only the low 28 bits survive; 200 = 1·128 + 72
// gives 00 00 01 48.
std::string syncsafe(uint32_t v) {
  return {char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)};
}

// One frame of the given tag version; sizeOverride replaces the size field.
std::string frame(int version, const std::string& id, const std::string& body, uint16_t flags = 0,
                  const std::string* sizeOverride = nullptr) {
  // Version 2.2 has a three-byte size (the first byte of be32 is dropped), version 2.4 a syncsafe
  // one and version 2.3 a plain 32-bit one.
  std::string size;
  if (version == 2) size = be32(uint32_t(body.size())).substr(1);
  else size = version == 4 ? syncsafe(uint32_t(body.size())) : be32(uint32_t(body.size()));
  // Applied after the computed size so a case can state a size that disagrees with the body it
  // actually holds.
  if (sizeOverride) size = *sizeOverride;
  std::string f = id + size;
  // Only versions 2.3 and 2.4 carry two flag bytes; a 2.2 frame is id and size alone.
  if (version > 2) f += std::string{char(flags >> 8), char(flags)};
  return f + body;
}

// Ten-byte header: "ID3", major version, revision 0, flags, then the syncsafe size of everything
// after the header, extended header included.
std::string tag(int version, uint8_t flags, const std::string& body) {
  return std::string("ID3") + char(version) + '\0' + char(flags) + syncsafe(uint32_t(body.size())) + body;
}

// Prefixes encoding byte 0, the Latin-1 encoding, to a text frame body.
std::string latin1(const std::string& s) { return std::string(1, '\0') + s; }

// Reads one tag at offset 0 of an in-memory copy and returns the tags in the order the reader
// produced them; the cover is copied out only when a pointer is given.
TagList readTags(const std::string& t, CoverInfo* cover = nullptr) {
  MediaInfo info;
  MemoryFile file(bytes(t), t.size());
  MediaSource src(file);
  readId3v2At(src, 0, info);
  if (cover) *cover = info.cover;
  return info.tags;
}

// Values separated by NUL are joined with "; " and a trailing NUL adds nothing. Without a byte
// order mark the byte order is still found, as both "Hi" cases show. A lone final UTF-16 byte is
// dropped, and an unknown encoding yields an empty string.
TEST(Id3v2Text, EveryEncodingAndTerminator) {
  const struct {
    const char* name;
    std::string data;
    uint8_t encoding;
    std::string want;
  } cases[] = {
      {"Latin-1 accent", "Caf\xE9", kId3Latin1, "Caf\xC3\xA9"},
      {"UTF-16 little-endian mark", std::string("\xFF\xFE" "A\0\xE9\0", 6), kId3Utf16, "A\xC3\xA9"},
      {"UTF-16 big-endian mark", std::string("\xFE\xFF\0A\x65\xE5", 6), kId3Utf16, "A\xE6\x97\xA5"},
      {"UTF-16 without mark, little-endian", std::string("H\0i\0", 4), kId3Utf16, "Hi"},
      {"UTF-16 without mark, big-endian", std::string("\0H\0i", 4), kId3Utf16, "Hi"},
      {"UTF-16BE", std::string("\x30\x42\x30\x44", 4), kId3Utf16Be, "\xE3\x81\x82\xE3\x81\x84"},
      {"UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC", kId3Utf8, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"UTF-8 that is Latin-1", "Caf\xE9", kId3Utf8, "Caf\xC3\xA9"},
      {"several values", std::string("Rock\0Jazz", 9), kId3Latin1, "Rock; Jazz"},
      {"trailing terminator", std::string("Sine\0", 5), kId3Latin1, "Sine"},
      {"UTF-16 values each with a mark", std::string("\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0", 10), kId3Utf16, "A; B"},
      {"UTF-16 terminator at an even offset only", std::string("\xFF\xFE\0\x41\0\0", 6), kId3Utf16, "\xE4\x84\x80"},
      {"odd last byte", std::string("\xFF\xFE" "A\0B", 5), kId3Utf16, "A"},
      {"unknown encoding", "Sine", 7, ""},
  };
  // The case name is streamed into the failure message, so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(decodeId3Text(bytes(c.data), c.data.size(), c.encoding), c.want) << c.name;
}

// Only a 00 that directly follows FF is removed, once: FF 00 00 becomes FF 00, while FF FF 00
// loses its last byte. A lone FF at the end is kept.
TEST(Id3v2Text, Unsynchronisation) {
  const struct {
    std::string in, want;
  } cases[] = {
      {std::string("\xFF\x00\xE0", 3), "\xFF\xE0"},
      {std::string("\xFF\x00\x00", 3), std::string("\xFF\x00", 2)},
      {std::string("\xFF\xFF\x00", 3), "\xFF\xFF"},
      {std::string("\xFF\x00", 2), "\xFF"},
      {"\xFF", "\xFF"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out = removeUnsync(bytes(c.in), c.in.size());
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want);
  }
}

// A number, bare or in parentheses, becomes a genre name, and text after a reference replaces it.
// "((" stands for a literal parenthesis, RX and CR name Remix and Cover, and indexes without a
// name (999, 255) stay as written.
TEST(Id3v2Text, GenreReferences) {
  const struct {
    const char* value;
    const char* want;
  } cases[] = {
      {"(52)", "Electronic"}, {"52", "Electronic"}, {"(0)", "Blues"}, {"(52)Refinement", "Refinement"},
      {"(17)(52)", "Rock; Electronic"}, {"(RX)", "Remix"}, {"CR", "Cover"}, {"((Odd)", "(Odd)"},
      {"(147)", "Synthpop"}, {"(999)", "(999)"}, {"255", "255"}, {"(abc", "(abc"}, {"Rock", "Rock"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(id3GenreText(c.value), c.want) << c.value;
}

// Real signatures (the JPEG start and APP0 markers, the PNG magic and IHDR), so a cover type can
// be told from its bytes.
const std::string kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// A cover of {} expects what a default CoverInfo holds, meaning no picture was reported.
struct TagCase {
  const char* name;
  std::string tag;
  TagList want;
  CoverInfo cover;
};

TEST(Id3v2Tag, VersionsFlagsAndFrames) {
  const std::string dataLength = syncsafe(5);  // "\xFF" "Ab" unsynchronised: 5 bytes stored, 4 meant
  // The low byte C8 has its top bit set, so it cannot be syncsafe; the reader must take 200 as a
  // plain size to reach the TIT2 frame that follows.
  std::string plainSize = be32(200);
  std::string longArtist = latin1(std::string(199, 'a'));
  // In the 2.3 unsynchronised case the size field is overwritten with 3, the length after the 00
  // is removed. Flags 0x0080 and 0x0040 in 2.3, and 0x0004 in 2.4, mark frames that are skipped
  // whole; 2.4's 0x0040 only adds a group byte that is skipped. iTunNORM comments, TSSE and TLEN
  // are not reported, while other COMM and TXXX descriptions become lowercase keys.
  const TagCase cases[] = {
      {"version 2.2 ids, COM and PIC",
       tag(2, 0,
           frame(2, "TT2", latin1("Old")) + frame(2, "TP1", latin1("Band")) + frame(2, "TCO", latin1("(8)")) +
               frame(2, "COM", std::string("\0eng\0Two-two", 12)) +
               frame(2, "PIC", std::string("\0JPG\x03\0", 6) + kJpeg)),
       {{"title", "Old"}, {"artist", "Band"}, {"genre", "Jazz"}, {"comment", "Two-two"}},
       {"JPEG", kJpeg.size()}},
      {"version 2.3, the whole tag unsynchronised",
       tag(3, 0x80, frame(3, "TIT2", std::string("\0\xFF\0E", 4)).replace(4, 4, be32(3)) +
                         frame(3, "TPE1", latin1("After"))),
       {{"title", "\xC3\xBF" "E"}, {"artist", "After"}},
       {}},
      {"version 2.3 extended header",
       tag(3, 0x40, be32(6) + std::string(6, '\0') + frame(3, "TIT2", latin1("Extended"))),
       {{"title", "Extended"}},
       {}},
      {"version 2.4 extended header",
       tag(4, 0x40, syncsafe(6) + std::string("\x01\0", 2) + frame(4, "TIT2", std::string("\x03T\xC3\xADtulo", 8))),
       {{"title", "T\xC3\xADtulo"}},
       {}},
      {"version 2.4 frame unsynchronised with a data length",
       tag(4, 0, frame(4, "TIT2", dataLength + std::string("\0\xFF\0" "Ab", 5), 0x0003) +
                     frame(4, "TPE1", latin1("Next"))),
       {{"title", "\xC3\xBF" "Ab"}, {"artist", "Next"}},
       {}},
      {"version 2.4 tag-wide unsynchronisation",
       tag(4, 0x80, frame(4, "TALB", std::string("\0\xFF\0", 3))), {{"album", "\xC3\xBF"}}, {}},
      {"compressed and encrypted frames are stepped over",
       tag(3, 0, frame(3, "TIT2", be32(100) + "zlib data", 0x0080) + frame(3, "TPE1", "\x01" "key" "data", 0x0040) +
                     frame(3, "TALB", latin1("Kept"))),
       {{"album", "Kept"}},
       {}},
      {"version 2.4 grouping byte and encrypted frame",
       tag(4, 0, frame(4, "TIT2", std::string("\x07") + latin1("Grouped"), 0x0040) +
                     frame(4, "TPE1", "\x01secret", 0x0004)),
       {{"title", "Grouped"}},
       {}},
      {"version 2.4 with plain 32-bit sizes",
       tag(4, 0, frame(4, "TPE1", longArtist, 0, &plainSize) + frame(4, "TIT2", latin1("Found"))),
       {{"artist", std::string(199, 'a')}, {"title", "Found"}},
       {}},
      {"COMM, TXXX, track and disc with totals",
       tag(3, 0, frame(3, "COMM", std::string("\0engiTunNORM\0 0000", 18)) +
                     frame(3, "COMM", std::string("\0eng\0Plain comment", 18)) +
                     frame(3, "COMM", std::string("\0engNotes\0Liner", 15)) +
                     frame(3, "TXXX", std::string("\0CATALOGNUMBER\0QR-1", 19)) + frame(3, "TRCK", latin1("3/12")) +
                     frame(3, "TPOS", latin1("1/2")) + frame(3, "TSSE", latin1("Lavf")) +
                     frame(3, "TLEN", latin1("1071"))),
       {{"comment", "Plain comment"}, {"notes", "Liner"}, {"catalognumber", "QR-1"}, {"track", "3/12"},
        {"disc", "1/2"}},
       {}},
      {"TXXX descriptions that name fields of ours",
       tag(3, 0, frame(3, "TXXX", std::string("\0ALBUM ARTIST\0Various", 21)) +
                     frame(3, "TXXX", std::string("\0TotalTracks\0" "12", 15)) + frame(3, "TRCK", latin1("3"))),
       {{"album_artist", "Various"}, {"tracktotal", "12"}, {"track", "3"}},
       {}},
      {"technical frames of version 2.2 left out too",
       tag(2, 0, frame(2, "TSS", latin1("Lavf")) + frame(2, "TEN", latin1("Me")) + frame(2, "TAL", latin1("Album"))),
       {{"album", "Album"}},
       {}},
      {"picture type by its bytes, else by its MIME type",
       tag(3, 0, frame(3, "APIC", std::string("\0image/png\0\x03\0", 13) + kJpeg)), {}, {"JPEG", kJpeg.size()}},
      {"picture of unknown bytes named by MIME type",
       tag(3, 0, frame(3, "APIC", std::string("\0image/png\0\x03\0", 13) + "????????")), {}, {"PNG", 8}},
      {"the front cover wins over the picture before it",
       tag(3, 0, frame(3, "APIC", std::string("\0image/jpeg\0\x00\0", 14) + kJpeg) +
                     frame(3, "APIC", std::string("\x01image/png\0\x03\xFF\xFE" "F\0\0\0", 18) + kPng)),
       {},
       {"PNG", kPng.size()}},
  };
  // Tags are compared as an ordered list, so both order and duplicates matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoverInfo cover;
    EXPECT_EQ(readTags(c.tag, &cover), c.want);
    EXPECT_EQ(cover.type, c.cover.type);
    EXPECT_EQ(cover.bytes, c.cover.bytes);
  }
}

// Several values of one field: an ID3v2.4 frame's NUL-separated values, a
// frame repeated, genre references each made names; two frames that map to
// one key do not join (the first wins).
TEST(Id3v2Tag, SeveralValuesOfOneField) {
  // The TCON values "17" and "Jazz" each carry their own byte order mark, and "17" becomes Rock.
  // TDRC and TDRL both map to date, so only the first is kept.
  const TagCase cases[] = {
      {"version 2.4 values separated by NUL, UTF-8 and UTF-16",
       tag(4, 0, frame(4, "TPE1", std::string("\x03" "First\0Second\0", 15)) +
                     frame(4, "TCON", std::string("\x01\xFF\xFE" "1\0" "7\0\0\0\xFF\xFE" "J\0a\0z\0z\0", 19))),
       {{"artist", "First; Second"}, {"genre", "Rock; Jazz"}},
       {}},
      {"version 2.3 frame repeated, a value given twice kept once",
       tag(3, 0, frame(3, "TPE1", latin1("First")) + frame(3, "TPE1", latin1("Second")) +
                     frame(3, "TPE1", latin1("First"))),
       {{"artist", "First; Second"}},
       {}},
      {"TDRC and TDRL both dates: the first wins",
       tag(4, 0, frame(4, "TDRC", latin1("2019-03-15")) + frame(4, "TDRL", latin1("2020"))),
       {{"date", "2019-03-15"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readTags(c.tag), c.want);
  }
}

// Versions 2.2 and 2.3 give the date in parts: year, day and month (DDMM),
// time (HHMM); they make one date as version 2.4's TDRC does.
TEST(Id3v2Tag, DateInParts) {
  // Day and month are DDMM and time is HHMM. An invalid part (day 31 of month 15, hour 24, a
  // non-digit) or a missing day and month stops the date at what came before it. A year other than
  // four digits is returned as it stands.
  const struct {
    const char* year;
    const char* dayMonth;
    const char* time;
    const char* want;
  } parts[] = {
      {"2019", "1503", "1230", "2019-03-15T12:30"}, {"2019", "1503", "", "2019-03-15"},
      {"2019", "", "1230", "2019"},                 {"2019", "3115", "1230", "2019"},
      {"2019", "1503", "2460", "2019-03-15"},       {"19", "1503", "1230", "19"},
      {"2019", "15-3", "", "2019"},                 {"", "", "", ""},
  };
  for (const auto& p : parts)
    EXPECT_EQ(id3DateFromParts(p.year, p.dayMonth, p.time), p.want) << p.year << " " << p.dayMonth << " " << p.time;

  // Frame order does not matter (TIM comes first in 2.2), and the expected list puts the built
  // date after the title although TYER precedes it. A whole TDRC overrides TYER, and without a
  // year the parts give nothing.
  const TagCase cases[] = {
      {"version 2.2 TYE, TDA, TIM",
       tag(2, 0, frame(2, "TIM", latin1("0945")) + frame(2, "TYE", latin1("2018")) + frame(2, "TDA", latin1("2207"))),
       {{"date", "2018-07-22T09:45"}},
       {}},
      {"version 2.3 TYER, TDAT after the title",
       tag(3, 0, frame(3, "TYER", latin1("2019")) + frame(3, "TIT2", latin1("Dated")) +
                     frame(3, "TDAT", latin1("1503"))),
       {{"title", "Dated"}, {"date", "2019-03-15"}},
       {}},
      {"a whole TDRC wins over the parts",
       tag(4, 0, frame(4, "TDRC", latin1("2019-03-15T12:30")) + frame(4, "TYER", latin1("2011"))),
       {{"date", "2019-03-15T12:30"}},
       {}},
      {"day and month without a year say nothing",
       tag(3, 0, frame(3, "TDAT", latin1("1503")) + frame(3, "TIME", latin1("1230"))), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readTags(c.tag), c.want);
  }
}

// A damaged frame ends the frames read; what came before it stays.
TEST(Id3v2Tag, DamagedSizes) {
  // The largest plain 32-bit size and the largest 28-bit syncsafe size, both far beyond the data
  // that follows them.
  const std::string huge = be32(0xFFFFFFFF), pastEnd = syncsafe(0x0FFFFFFF);
  const std::string title = frame(3, "TIT2", latin1("Kept"));
  std::string overflowing = tag(3, 0, title);
  // Offset 6 is the tag size, and 7F 7F 7F 7F is the largest syncsafe value; the reader must stop
  // at the end of the data and keep the title.
  overflowing.replace(6, 4, "\x7F\x7F\x7F\x7F");
  // An invalid id or zero padding ends the walk, so a valid frame after it is lost as well. A
  // short COMM or an APIC missing its description end is skipped by its size instead, and the next
  // frame is still read.
  const TagCase cases[] = {
      {"frame size past the end", tag(3, 0, title + frame(3, "TPE1", latin1("Lost"), 0, &huge)), {{"title", "Kept"}}, {}},
      {"version 4 frame size past the end", tag(4, 0, frame(4, "TIT2", latin1("Kept")) + frame(4, "TPE1", "x", 0, &pastEnd)),
       {{"title", "Kept"}}, {}},
      {"tag size beyond the data", overflowing, {{"title", "Kept"}}, {}},
      {"invalid frame id", tag(3, 0, title + frame(3, "ti!2", latin1("Lost")) + frame(3, "TPE1", latin1("Lost"))),
       {{"title", "Kept"}}, {}},
      {"padding ends the frames", tag(3, 0, title + std::string(20, '\0') + frame(3, "TPE1", latin1("Lost"))),
       {{"title", "Kept"}}, {}},
      {"extended header larger than the tag", tag(3, 0x40, huge + title), {}, {}},
      {"short COMM", tag(3, 0, frame(3, "COMM", std::string("\0e", 2)) + title), {{"title", "Kept"}}, {}},
      {"picture description without its end",
       tag(3, 0, frame(3, "APIC", std::string("\x01image/png\0\x03\xFF\xFE" "F\0", 17)) + title), {{"title", "Kept"}}, {}},
      {"unknown version", tag(5, 0, title), {}, {}},
      {"empty tag", tag(3, 0, ""), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoverInfo cover;
    EXPECT_EQ(readTags(c.tag, &cover), c.want);
    // Every case here expects no cover, including the damaged APIC.
    EXPECT_EQ(cover.type, c.cover.type);
  }
}

TEST(Id3v1Tag, VersionsTrackAndGenre) {
  // "TAG" and the fields, padded with NUL to the fixed size of an ID3v1 tag.
  auto v1 = [](const std::string& body) {
    std::string t = "TAG" + body;
    t.resize(kId3v1Size, '\0');
    return t;
  };
  // Pads a field with spaces; the expected values show that trailing spaces are trimmed.
  auto field = [](const std::string& s, size_t n) {
    std::string f = s;
    f.resize(n, ' ');
    return f;
  };
  std::string base = field("Sine", 30) + field("Tone Maker", 30) + field("Fixtures", 30) + "2026";
  // The comment fills all 30 bytes, so there is no track, and genre byte FF names no genre.
  std::string v10 = v1(base + field("A comment thirty bytes long..", 30) + "\xFF");
  // A 28-byte comment, a zero byte, track 7 and genre 8, which is Jazz.
  std::string v11 = v1(base + field("Short", 28) + std::string("\0\x07\x08", 3));
  // Sixty-four zero bytes empty album, year and comment, and empty fields are left out. Latin-1 E9
  // becomes UTF-8, while an artist already valid as UTF-8 is kept, and genre 12 gives Other.
  std::string accents = v1(field("Caf\xE9", 30) + field("Zo\xC3\xAB", 30) + std::string(64, '\0') + "\x0C");
  const struct {
    const char* name;
    std::string tag;
    TagList want;
  } cases[] = {
      {"version 1.0: a 30-byte comment, no genre",
       v10,
       {{"title", "Sine"}, {"artist", "Tone Maker"}, {"album", "Fixtures"}, {"date", "2026"},
        {"comment", "A comment thirty bytes long.."}}},
      {"version 1.1: track and genre",
       v11,
       {{"title", "Sine"}, {"artist", "Tone Maker"}, {"album", "Fixtures"}, {"date", "2026"}, {"comment", "Short"},
        {"track", "7"}, {"genre", "Jazz"}}},
      {"Latin-1, or UTF-8 where valid", accents, {{"title", "Caf\xC3\xA9"}, {"artist", "Zo\xC3\xAB"}, {"genre", "Other"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Asserted first so that a row not seen as ID3v1 is not read.
    ASSERT_TRUE(isId3v1(bytes(c.tag)));
    EXPECT_EQ(readId3v1(bytes(c.tag)), c.want);
  }
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
std::string mp3Frames(int count) {
  std::string frames;
  for (int i = 0; i < count; ++i) {
    std::string f(417, '\0');
    // MPEG-1 Layer III, 128 kb/s, 44.1 kHz with no padding: 144·128000/44100 = 417.96, so 417
    // bytes.
    f.replace(0, 4, "\xFF\xFB\x90\x64");
    frames += f;
  }
  return frames;
}

// A tag of megabytes at the start: the frames after a 5 MB picture are read
// by stepping over it, and the audio after the tag is found, all for a few
// kilobytes read.
TEST(Id3v2Tag, PicturesOfMegabytesAreSteppedOver) {
  // 5 << 20 = 5,242,880 bytes of picture.
  const uint32_t pictureSize = 5 << 20;
  std::string before = frame(3, "TIT2", latin1("Before the picture"));
  std::string pictureHead = std::string("\0image/jpeg\0\x03\0", 14) + kJpeg;
  uint32_t apicBody = uint32_t(pictureHead.size()) + pictureSize;
  // Built by hand because frame() needs the whole body, and the picture is never stored.
  std::string apic = "APIC" + be32(apicBody) + std::string(2, '\0') + pictureHead;
  std::string after = frame(3, "TPE1", latin1("After the picture"));
  // The 10-byte tag header, the title frame, the 10-byte APIC header and the APIC body.
  uint64_t afterAt = 10 + before.size() + 10 + apicBody;
  // The tag size leaves out its own 10-byte header.
  uint32_t body = uint32_t(afterAt - 10 + after.size());
  std::string header = std::string("ID3\x03\0\0", 6) + syncsafe(body);
  std::string audio = mp3Frames(1000);
  uint64_t size = 10 + body + audio.size();
  std::string front = header + before + apic;
  // Three pieces are stored: the front up to the picture's signature, the TPE1 frame and the audio
  // after the tag. The picture's bytes are not among them.
  test::PieceFile file({{0, std::vector<uint8_t>(front.begin(), front.end())},
                        {afterAt, std::vector<uint8_t>(after.begin(), after.end())},
                        {10 + uint64_t(body), std::vector<uint8_t>(audio.begin(), audio.end())}},
                       size);
  // The MP3 parser alone: what other parsers read to decline is theirs.
  MediaSource src(file);
  MediaInfo info;
  // The MP3 parser is called directly, so only its own reads are counted by total().
  ASSERT_TRUE(parseMp3(src, info));
  EXPECT_EQ(info.container, "MP3");
  // 1000 frames of 1152 samples at 44.1 kHz, about 26.12 seconds.
  EXPECT_NEAR(info.duration, 1000 * 1152 / 44100.0, 0.01);
  EXPECT_EQ(info.tags, (TagList{{"title", "Before the picture"}, {"artist", "After the picture"}}));
  EXPECT_EQ(info.cover.type, "JPEG");
  // Counts the signature bytes in the front piece plus the unstored picture, which is apicBody
  // less its 14-byte head.
  EXPECT_EQ(info.cover.bytes, kJpeg.size() + pictureSize);
  EXPECT_FALSE(info.truncated);
  // Stays small only if the picture is stepped over by its size rather than read.
  EXPECT_LT(file.total(), 64u * 1024);
}

// Thousands of text frames: what is read of them stays within the cap.
TEST(Id3v2Tag, ManyFramesWithinTheCap) {
  std::string frames = frame(3, "TIT2", latin1("First"));
  // Two thousand frames of 10 + 4001 bytes, about 8 MB of text, all after the title.
  for (int i = 0; i < 2000; ++i) frames += frame(3, "TCOP", latin1(std::string(4000, 'c')));
  std::string t = tag(3, 0, frames) + mp3Frames(20);
  MemoryFile file(std::vector<uint8_t>(t.begin(), t.end()));
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_EQ(info.container, "MP3");
  // Asserted so that tags[0] is never read from an empty list.
  ASSERT_FALSE(info.tags.empty());
  EXPECT_EQ(info.tags[0], (std::pair<std::string, std::string>{"title", "First"}));
}

TEST(Id3Genres, ByIndex) {
  EXPECT_STREQ(id3GenreName(0), "Blues");
  EXPECT_STREQ(id3GenreName(52), "Electronic");
  EXPECT_STREQ(id3GenreName(79), "Hard Rock");
  // Index 255 has no name and gives a null pointer, which is why id3GenreText keeps "255" as text.
  EXPECT_EQ(id3GenreName(255), nullptr);
}

}  // namespace
}  // namespace qrn
