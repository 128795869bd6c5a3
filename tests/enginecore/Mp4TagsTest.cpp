// MP4, M4A and MOV labels: iTunes items and QuickTime text items as tags,
// track languages and titles, chapter counts; and the decoders under them
// (packed and Macintosh language codes, international text records).
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "Mp4Builder.h"
#include "core/Analyze.h"
#include "core/ByteReader.h"
#include "core/Tags.h"
#include "core/formats/mp4/LanguageCode.h"
#include "core/formats/mp4/Metadata.h"

namespace qrn::test {
namespace {

using TagPairs = std::vector<std::pair<std::string, std::string>>;

// Three letters packed as mdhd keeps them.
uint16_t packed(const char* code) {
  // Each letter minus 0x60 fills five bits, first letter highest. "eng" gives 5<<10 | 14<<5 | 7 =
  // 0x15C7.
  return uint16_t((code[0] - 0x60) << 10 | (code[1] - 0x60) << 5 | (code[2] - 0x60));
}

// Packed codes (0x0400 and up) and small Macintosh numbers share one 16-bit field. "und" and
// 0x7FFF give no language. 0x0400 has zero in its last two letters, and "z{a" packs 27, one past
// 'z', so both give none, as do Macintosh 95 and 200.
TEST(Mp4Language, PackedAndMacintoshCodes) {
  const struct {
    uint16_t code;
    const char* expected;
  } cases[] = {
      {packed("jpn"), "jpn"}, {packed("eng"), "eng"}, {packed("und"), ""}, {0x7FFF, ""},
      {0, "eng"},             {11, "jpn"},            {2, "ger"},          {130, "cat"},
      {95, ""},               {200, ""},              {0x0400, ""},        {packed("z{a"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(languageCode(c.code), c.expected);
  }
}

// Each record is a 2-byte text size, a 2-byte language, then the text. Under Macintosh code 0 the
// byte 0x8E reads as Mac Roman é. Valid UTF-8 passes through under either kind of code. A byte
// order mark selects UTF-16, and a lone 0xE9 under a packed code reads as Latin-1. Only the first
// record counts. A size past the bytes, or a body shorter than a record header, gives "".
TEST(Mp4InternationalText, EncodingsBySizeAndLanguage) {
  const struct {
    const char* name;
    Bytes body;
    const char* expected;
  } cases[] = {
      {"macRoman", cat({be(4, 2), be(0, 2), text("Caf\x8e")}), "Caf\xc3\xa9"},
      {"utf8UnderAMacCode", cat({be(5, 2), be(0, 2), text("Caf\xc3\xa9")}), "Caf\xc3\xa9"},
      {"utf8UnderAPackedCode", cat({be(9, 2), be(packed("jpn"), 2), text("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")}),
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
      {"utf16WithByteOrderMark", cat({be(6, 2), be(packed("eng"), 2), be(0xFEFF, 2), be('O', 2), be('K', 2)}), "OK"},
      {"latin1UnderAPackedCode", cat({be(4, 2), be(packed("fra"), 2), text("Caf\xe9")}), "Caf\xc3\xa9"},
      {"onlyTheFirstRecord", cat({be(2, 2), be(0, 2), text("AB"), be(2, 2), be(1, 2), text("CD")}), "AB"},
      {"sizePastTheEnd", cat({be(40, 2), be(0, 2), text("short")}), ""},
      {"noRecord", be(3, 2), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internationalText(ByteReader(c.body.data(), c.body.size())), c.expected);
  }
}

// The type code (here 1 for UTF-8, 2 for UTF-16, 0 and 21 for binary) and a zero locale come
// before the value.
BoxPlan data(uint32_t code, const Bytes& value) { return leaf("data", cat({be(code, 4), be(0, 4), value})); }
BoxPlan item(const std::string& atom, uint32_t code, const Bytes& value) { return node(atom, {data(code, value)}); }
BoxPlan freeform(const char* name, const char* value) {
  return node("----", {leaf("mean", cat({be(0, 4), text("com.apple.iTunes")})),
                       leaf("name", cat({be(0, 4), text(name)})), data(1, text(value))});
}
// hdlr with handler type mdir goes first, any extra boxes such as keys follow, and ilst comes
// last. be(0, 4) gives meta's version and flags.
BoxPlan meta(std::vector<BoxPlan> items, std::vector<BoxPlan> before = {}) {
  before.insert(before.begin(), leaf("hdlr", cat({be(0, 8), text("mdirappl"), be(0, 9)})));
  before.push_back(node("ilst", std::move(items)));
  return node("meta", std::move(before), be(0, 4));
}
// QuickTime text item: one international text record.
BoxPlan qtText(const std::string& atom, uint16_t language, const std::string& value) {
  // The size counts only the text, so "Band" gives 4.
  return leaf(atom, cat({be(value.size(), 2), be(language, 2), text(value)}));
}

// The M4A fixture with this udta in its moov.
MediaInfo withUserData(const BoxPlan& udta) {
  // The udta becomes the last child of moov. The tree is then written back through SparseFile and
  // analysed from offset 0.
  auto boxes = parseBoxes(readFile(mediaDir() + "/m4a-aac.m4a"));
  findBox(boxes, "moov")->children.push_back(udta);
  SparseFile out;
  for (const auto& b : boxes) out.add(b);
  PieceFile file = out.file();
  return analyzeMedia(file, 0);
}

// The UTF-16 artist is units 0x5A 0x6F 0xEB, "Zoë". trkn holds pad, 3, 12 and pad, which gives
// "3/12", and a zero disc total gives "1". gnre is one above the ID3v1 index, so 18 is Rock and 9
// is Jazz, while 0 and 900 give nothing. ©cmt beats desc, which is used only when alone. Unknown
// ©ed1 keeps its name, with byte 0xA9 turned into UTF-8 C2 A9.
TEST(Mp4Items, TagsFromItunesAndQuickTimeItems) {
  const struct {
    const char* name;
    BoxPlan udta;
    TagPairs expected;
  } cases[] = {
      {"utf8AndUtf16",
       node("udta", {meta({item("\xa9nam", 1, text("\xe6\x97\xa5\xe6\x9c\xac")), item("\xa9" "ART", 2, cat({be(0x5A, 2), be(0x6F, 2), be(0xEB, 2)}))})}),
       {{"title", "\xe6\x97\xa5\xe6\x9c\xac"}, {"artist", "Zo\xc3\xab"}}},
      {"trackAndDiscNumbers",
       node("udta", {meta({item("trkn", 0, cat({be(0, 2), be(3, 2), be(12, 2), be(0, 2)})),
                           item("disk", 0, cat({be(0, 2), be(1, 2), be(0, 2)}))})}),
       {{"track", "3/12"}, {"disc", "1"}}},
      {"genreByIndex", node("udta", {meta({item("gnre", 0, be(18, 2))})}), {{"genre", "Rock"}}},
      {"genreIndexOutOfRange", node("udta", {meta({item("gnre", 0, be(0, 2)), item("gnre", 0, be(900, 2))})}), {}},
      {"ownFieldBeforeStandIn",
       node("udta", {meta({item("desc", 1, text("Long text")), item("\xa9" "cmt", 1, text("Short"))})}),
       {{"comment", "Short"}}},
      {"standInWhenAlone", node("udta", {meta({item("desc", 1, text("Long text"))})}), {{"comment", "Long text"}}},
      {"freeformNames", node("udta", {meta({freeform("MOOD", "Calm"), freeform("iTunSMPB", " 00000000")})}),
       {{"mood", "Calm"}}},
      {"technicalAndSortItemsLeftOut",
       node("udta", {meta({item("\xa9too", 1, text("Lavf")), item("sonm", 1, text("Sort")), item("cpil", 21, be(1, 1)),
                           item("\xa9grp", 1, text("Group")), item("\xa9" "ed1", 1, text("Edit"))})}),
       {{"grouping", "Group"}, {"\xc2\xa9" "ed1", "Edit"}}},
      {"damagedItemSkipped",
       node("udta", {meta({node("\xa9nam", {leaf("data", cat({be(1, 4), be(0, 4), text("x")}))}, be(0x7FFFFFF0, 4)),
                           item("\xa9" "ART", 1, text("Artist"))})}),
       {{"artist", "Artist"}}},
      {"appleKeys",
       node("udta", {meta({item(std::string("\0\0\0\1", 4), 1, text("Clip")), item(std::string("\0\0\0\2", 4), 1, text("14.1"))},
                          {leaf("keys", cat({be(0, 4), be(2, 4), be(33, 4), text("mdtacom.apple.quicktime.title"),
                                              be(36, 4), text("mdtacom.apple.quicktime.software")}))})}),
       {{"title", "Clip"}}},
      {"quickTimeText",
       node("udta", {qtText("\xa9nam", 0, "Caf\x8e"), qtText("\xa9" "ART", packed("eng"), "Band")}),
       {{"title", "Caf\xc3\xa9"}, {"artist", "Band"}}},
      {"itunesBeforeQuickTime",
       node("udta", {qtText("\xa9nam", 0, "Old"), meta({item("\xa9nam", 1, text("New"))})}),
       {{"title", "New"}}},
      {"movieNameAsTitle", node("udta", {leaf("name", text("Holiday")), qtText("\xa9" "alb", 0, "Trips")}),
       {{"title", "Holiday"}, {"album", "Trips"}}},
      {"severalDataAtomsJoined",
       node("udta", {meta({node("\xa9" "ART", {data(1, text("First")), data(1, text("Second")), data(1, text("First"))}),
                           node("gnre", {data(0, be(9, 2)), data(0, be(18, 2))})})}),
       {{"artist", "First; Second"}, {"genre", "Jazz"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo info = withUserData(c.udta);
    ASSERT_TRUE(info.recognised);
    // Keys items are named by 1-based big-endian index. Each keys entry is 8 bytes plus its 25- or
    // 28-letter name, hence 33 and 36. Repeated data atoms join with "; " without duplicates, but
    // a genre keeps its first value.
    EXPECT_EQ(reportTags(info), c.expected);
    // The added udta brings no track, so the fixture's single stream stays the only one.
    EXPECT_EQ(info.streams.size(), 1u);
  }
}

// GStreamer's muxers put a stream's tags in its track (trak/udta/meta/ilst):
// the file shows them when the movie carries none of its own.
TEST(Mp4Items, TrackTagsWhenTheMovieHasNone) {
  const struct {
    const char* name;
    std::vector<BoxPlan> movieUdta;
    std::vector<BoxPlan> trackUdta;
    TagPairs expected;
  } cases[] = {
      {"track items alone",
       {},
       {meta({item("\xa9nam", 1, text("Tone")), item("\xa9" "ART", 1, text("Maker"))})},
       {{"title", "Tone"}, {"artist", "Maker"}}},
      {"an empty movie ilst, as GStreamer writes it",
       {meta({})},
       {meta({item("\xa9nam", 1, text("Tone"))})},
       {{"title", "Tone"}}},
      {"the movie's own tags win",
       {meta({item("\xa9" "alb", 1, text("Movie album"))})},
       {meta({item("\xa9nam", 1, text("Tone"))})},
       {{"album", "Movie album"}}},
      {"a track name stays the stream's title", {}, {leaf("name", text("Commentary"))}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto boxes = parseBoxes(readFile(mediaDir() + "/m4a-aac.m4a"));
    BoxPlan* moov = findBox(boxes, "moov");
    // Without movie boxes no movie udta is made at all. The empty-ilst case instead adds a meta
    // whose ilst holds nothing.
    if (!c.movieUdta.empty()) moov->children.push_back(node("udta", c.movieUdta));
    findBox(moov->children, "trak")->children.push_back(node("udta", c.trackUdta));
    SparseFile out;
    for (const auto& b : boxes) out.add(b);
    PieceFile file = out.file();
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_EQ(reportTags(info), c.expected);
  }
}

// The audio track of the faststart fixture relabelled.
MediaInfo withAudioTrack(uint16_t language, const char* extended, const char* name, const char* handler) {
  auto boxes = parseBoxes(readFile(mediaDir() + "/mp4-h264-aac-faststart.mp4"));
  // The third child of moov is the track relabelled, and the test reads it back as streams[1].
  BoxPlan& trak = findBox(boxes, "moov")->children[2];
  BoxPlan* mdia = findBox(trak.children, "mdia");
  Bytes& mdhd = findBox(mdia->children, "mdhd")->payload;
  // In a version 0 mdhd, the version and flags, two times, timescale and duration take 4 bytes
  // each, so the language sits at bytes 20 and 21.
  mdhd[20] = static_cast<uint8_t>(language >> 8);
  mdhd[21] = static_cast<uint8_t>(language);
  if (*extended) mdia->children.push_back(leaf("elng", cat({be(0, 4), text(extended), be(0, 1)})));
  if (*name) trak.children.push_back(node("udta", {leaf("name", text(name))}));
  // The handler type follows 4 bytes of version and flags and 4 pre-defined bytes. An empty string
  // leaves its label untouched.
  if (*handler) std::copy(handler, handler + 4, findBox(mdia->children, "hdlr")->payload.begin() + 8);
  SparseFile out;
  for (const auto& b : boxes) out.add(b);
  PieceFile file = out.file();
  return analyzeMedia(file, 0);
}

// A packed language beats elng unless it is "und", in which case "en-US" becomes "eng". Handler
// sbtl makes a subtitle stream, and "meta" makes a data stream.
TEST(Mp4TrackLabels, LanguageTitleAndKind) {
  const struct {
    const char* name;
    uint16_t language;
    const char* extended;
    const char* title;
    const char* handler;
    const char* expectedLanguage;
    StreamKind kind;
  } cases[] = {
      {"packed", packed("fra"), "", "", "", "fra", StreamKind::Audio},
      {"undeterminedThenExtended", packed("und"), "en-US", "", "", "eng", StreamKind::Audio},
      {"packedBeforeExtended", packed("deu"), "de-AT", "", "", "deu", StreamKind::Audio},
      {"macintoshCode", 11, "", "", "", "jpn", StreamKind::Audio},
      {"noLanguage", 0x7FFF, "", "Director's commentary", "", "", StreamKind::Audio},
      {"subtitleHandler", packed("eng"), "", "", "sbtl", "eng", StreamKind::Subtitle},
      {"unknownHandler", packed("eng"), "", "", "meta", "eng", StreamKind::Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo info = withAudioTrack(c.language, c.extended, c.title, c.handler);
    ASSERT_EQ(info.streams.size(), 2u);
    const StreamInfo& s = info.streams[1];
    EXPECT_EQ(s.language, c.expectedLanguage);
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(info.streams[0].language, "");
  }
}

// Nero's chapter list counts when it is whole; else the chapter track's
// samples do. The chapter track is listed as data.
TEST(Mp4Chapters, NeroListOrChapterTrack) {
  // Here chpl is version 1 with zero flags, four zero bytes, a 1-byte count, then per chapter an
  // 8-byte start, a 1-byte title length and the title. A count of 200 with one entry falls back to
  // the chapter track's 3 samples. Version 0 lacks the four extra bytes, and its one untitled
  // entry counts.
  const struct {
    const char* name;
    Bytes chpl;           // empty: no chpl box
    uint32_t expected;
  } cases[] = {
      {"chapterTrackOnly", {}, 3},
      {"neroList", cat({be(0x01000000, 4), be(0, 4), be(2, 1), be(0, 8), be(1, 1), text("A"), be(5, 8), be(1, 1), text("B")}), 2},
      {"neroCountPastTheBox", cat({be(0x01000000, 4), be(0, 4), be(200, 1), be(0, 8), be(1, 1), text("A")}), 3},
      {"neroVersion0", cat({be(0, 4), be(1, 1), be(0, 8), be(0, 1)}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto boxes = parseBoxes(readFile(mediaDir() + "/mp4-h264-aac-chapters.mp4"));
    BoxPlan* udta = findBox(boxes, "moov/udta");
    ASSERT_NE(udta, nullptr);
    auto& kids = udta->children;
    // Any chpl already in the fixture is removed, so only the case's box, if any, remains.
    kids.erase(std::remove_if(kids.begin(), kids.end(), [](const BoxPlan& b) { return b.type == "chpl"; }), kids.end());
    if (!c.chpl.empty()) kids.push_back(leaf("chpl", c.chpl));
    SparseFile out;
    for (const auto& b : boxes) out.add(b);
    PieceFile file = out.file();
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.chapters, c.expected);
    ASSERT_EQ(info.streams.size(), 3u);
    EXPECT_EQ(info.streams[2].kind, StreamKind::Data);
  }
}

}  // namespace
}  // namespace qrn::test
