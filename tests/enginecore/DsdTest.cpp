// DSD: the rate names, DSDIFF's comment and counted-text decoders, and
// whole DSF, DSDIFF and WavPack DSD files built in memory: gigabytes of
// sound data with the tags behind them, cut files, damaged pointers and
// sizes, DST compression, the WavPack rate shift.
#include <gtest/gtest.h>

#include "PieceFile.h"
#include "TestBytes.h"
#include "TestTagBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/dsd/DsdRate.h"
#include "core/formats/dsd/DsdiffText.h"

namespace qrn::test {
namespace {

TEST(DsdRate, Names) {
  const struct {
    uint32_t rate;
    const char* name;
  } cases[] = {
      {2822400, "DSD64"},   {3072000, "DSD64"},     {5644800, "DSD128"}, {11289600, "DSD256"},
      {22579200, "DSD512"}, {45158400, "DSD1024"},  {352800, ""},        {2822401, ""},
      {0, ""},
  };
  // 3072000 is 64 × 48000 and still counts as DSD64, beside 64 × 44100 = 2822400. 352800, the
  // off-by-one 2822401 and 0 all get an empty name.
  for (const auto& c : cases) EXPECT_EQ(dsdRateName(c.rate), c.name) << c.rate;
}

// One COMT comment: time stamp, kind, reference, counted text padded to even.
Bytes comment(uint16_t kind, uint16_t ref, const std::string& text) {
  // The six time-stamp bytes carry arbitrary values. After them come the 2-byte kind, the 2-byte
  // reference and a 4-byte length, so each comment has 14 bytes before its text.
  Bytes out = be(2026, 2) + Bytes{1, 2, 3, 4} + be(kind, 2) + be(ref, 2) + be(text.size(), 4) + qrn::test::text(text);
  // "odd" (3 bytes) gets a pad byte so that the next comment starts on an even offset; "Jo" gets
  // none.
  if (text.size() & 1) out.push_back(0);
  return out;
}

TEST(DsdiffText, Comments) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Every body starts with a 2-byte count of the comments that follow.
  Bytes two = be(2, 2) + comment(0, 0, "odd") + comment(3, 1, "Jo");
  // References out of range fall back by kind: kind 2 with reference 9 becomes source_comment, and
  // kind 3 with reference 9 becomes file_history.
  Bytes kinds = be(4, 2) + comment(1, 2, "left") + comment(2, 0, "tape") + comment(2, 9, "x") + comment(3, 9, "y");
  // The count promises 3 comments but only 1 follows. The reader must stop at the end of the bytes
  // and keep what it has read.
  Bytes promised = be(3, 2) + comment(0, 0, "only one");
  // The length says 100 bytes of text but only the 5 bytes of "short" follow, so the text is kept
  // in part.
  Bytes overlong = be(1, 2) + be(2026, 2) + Bytes{1, 2, 3, 4} + be(0, 2) + be(0, 2) + be(100, 4) + text("short");
  const struct {
    const char* name;
    Bytes body;
    Pairs want;
  } cases[] = {
      {"general and history, odd text padded", two, {{"comment", "odd"}, {"operator_name", "Jo"}}},
      {"channel, source, references out of range", kinds,
       {{"channel_comment", "left"}, {"analogue_comment", "tape"}, {"source_comment", "x"}, {"file_history", "y"}}},
      {"fewer comments than counted", promised, {{"comment", "only one"}}},
      {"text read in part", overlong, {{"comment", "short"}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readDsdiffComments(c.body.data(), c.body.size()), c.want);
  }
  // "Sänger" is 7 bytes in UTF-8 because "ä" takes two bytes, so the count is 7.
  Bytes artist = be(7, 4) + text("Sänger");
  EXPECT_EQ(readDsdiffCountedText(artist.data(), artist.size()), "Sänger");
  // Read in part, cut between characters: the "ä" is not half kept.
  EXPECT_EQ(readDsdiffCountedText(artist.data(), 6), "S");
  // With 3 bytes even the 4-byte count cannot be read, so nothing is returned.
  EXPECT_EQ(readDsdiffCountedText(artist.data(), 3), "");
}

// A DSF header: the DSD chunk, fmt and the data chunk's header.
Bytes dsfHead(uint32_t formatId, uint32_t rate, uint32_t channels, uint64_t samples, uint64_t dataBytes,
              uint64_t metadata) {
  // The 28-byte DSD chunk, the 52-byte fmt chunk and the 12-byte data chunk header make 92 bytes
  // of header before the sound data.
  uint64_t total = 28 + 52 + 12 + dataBytes;
  // The fmt fields are version, format id, channel type, channel count, rate, bits per sample (1),
  // sample count, block size per channel and a reserved word.
  return text("DSD ") + le64(28) + le64(total) + le64(metadata) + text("fmt ") + le64(52) + le32(1) +
         le32(formatId) + le32(2) + le32(channels) + le32(rate) + le32(1) + le64(samples) + le32(4096) + le32(0) +
         text("data") + le64(12 + dataBytes);
}

// pieces are byte runs placed at file offsets, and size is the length of the whole file. duration
// is not checked when codec is empty, and such cases give -1.
struct FileCase {
  const char* name;
  std::vector<Piece> pieces;
  uint64_t size;
  const char* codec;  // empty: no stream
  uint32_t rate;
  double duration;
  bool truncated;
  const char* title;
};

// PieceFile presents the pieces inside a file of the given size, so multi-gigabyte files are built
// from a few hundred bytes held in memory.
void checkFiles(const char* container, const std::vector<FileCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceFile file(c.pieces, c.size);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.container, container);
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_EQ(tagOf(info, "title"), c.title);
    // file.total() must stay at or below 32u << 10 = 32768 for every case, including the 5 GiB
    // ones.
    EXPECT_LE(file.total(), 32u << 10);
    // An empty codec string means no stream may be reported, so rate and duration are skipped.
    if (!*c.codec) {
      EXPECT_TRUE(info.streams.empty());
      continue;
    }
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_EQ(info.streams[0].sampleRate, c.rate);
    EXPECT_EQ(info.streams[0].bitDepth, 1u);
    EXPECT_NEAR(info.duration, c.duration, 1e-9);
  }
}

TEST(Dsf, WholeFiles) {
  // DSD256 stereo for over an hour: 5 GiB of sound data, the tag behind it.
  const uint64_t data = 5ull << 30;
  // 5 GiB is 5368709120 bytes. Split over 2 channels at 8 one-bit samples per byte, that is
  // 21474836480 samples. Taking 1000 away leaves 21474835480, so the expected duration, samples /
  // 11289600 ≈ 1902.2 s, can only come from the sample count and not from the data size.
  const uint64_t samples = data / 2 * 8 - 1000;
  // The tag starts right after the sound data, and the header's metadata pointer is set to that
  // offset.
  const uint64_t end = 92 + data;
  Bytes tag = id3Title("Behind 5 GiB");
  // 28224 samples at 2822400 Hz last 0.01 s, held in 8192 data bytes.
  Bytes small = dsfHead(0, 2822400, 2, 28224, 8192, 0);
  // Cut to 5000 bytes, the file still takes its 0.01 s from the header but is marked truncated. A
  // metadata pointer at 1 << 40 is ignored without marking truncation. Format id 1 is reported as
  // "DSF format 1". Cut after 50 bytes, inside fmt, the file gives no stream but is truncated.
  const std::vector<FileCase> cases = {
      {"5 GiB, the tag at the end", {{0, dsfHead(0, 11289600, 2, samples, data, end)}, {end, tag}}, end + tag.size(),
       "DSD", 11289600, samples / 11289600.0, false, "Behind 5 GiB"},
      {"cut inside the data", {{0, small}}, 5000, "DSD", 2822400, 0.01, true, ""},
      {"metadata pointer past the end", {{0, dsfHead(0, 2822400, 2, 28224, 8192, 1ull << 40)}}, 92 + 8192, "DSD",
       2822400, 0.01, false, ""},
      {"another format", {{0, dsfHead(1, 2822400, 2, 28224, 8192, 0)}}, 92 + 8192, "DSF format 1", 2822400, 0.01,
       false, ""},
      {"cut inside fmt", {{0, Bytes(small.begin(), small.begin() + 50)}}, 50, "", 0, -1, true, ""},
  };
  checkFiles("DSF", cases);
}

Bytes chunk(const std::string& id, const Bytes& body) {
  // Each chunk is a four-character id, an 8-byte big-endian body size and the body. An odd body
  // gets a pad byte that its size does not count.
  Bytes out = text(id) + be(body.size(), 8) + body;
  if (body.size() & 1) out.push_back(0);
  return out;
}

Bytes prop(uint32_t rate, uint16_t channels, const std::string& compression) {
  // CMPR holds the compression id, then a 1-byte length 14 and the 14 bytes of "not compressed".
  // Those 15 bytes are odd, so one 0 byte pads them.
  return chunk("PROP", text("SND ") + chunk("FS  ", be(rate, 4)) +
                           chunk("CHNL", be(channels, 2) + text(channels == 1 ? "C   " : "SLFTSRGT")) +
                           chunk("CMPR", text(compression) + Bytes{14} + text("not compressed") + Bytes{0}));
}

// The form header for a body of `size` bytes after "DSD ".
Bytes form(uint64_t size) { return text("FRM8") + be(size + 4, 8) + text("DSD "); }

TEST(Dsdiff, WholeFiles) {
  Bytes version = chunk("FVER", be(0x01050000, 4));
  // DSD128 stereo, 5 GiB of sound data; COMT, DIIN and ID3 behind it.
  const uint64_t data = 5ull << 30;
  // The head ends with the DSD chunk's id and its 5 GiB size but not its body. That body is the
  // gap PieceFile leaves before tailAt.
  Bytes head = version + prop(5644800, 2, "DSD ") + text("DSD ") + be(data, 8);
  Bytes tail = chunk("COMT", be(1, 2) + comment(0, 0, "Live")) +
               chunk("DIIN", chunk("DIAR", be(4, 4) + text("Anna")) + chunk("DITI", be(3, 4) + text("DII"))) +
               chunk("ID3 ", id3Title("From ID3"));
  uint64_t bodySize = head.size() + data + tail.size();
  uint64_t tailAt = 16 + head.size() + data;
  // FRTE declares 750 frames at 75 frames per second, which makes the expected 10.0 s. The
  // 101-byte DSTF chunk is odd and gets padded.
  Bytes dst = version + prop(2822400, 2, "DST ") +
              chunk("DST ", chunk("FRTE", be(750, 4) + be(75, 2)) + chunk("DSTF", Bytes(101, 7)));
  Bytes other = version + prop(2822400, 1, "ABCD") + chunk("DSD ", Bytes(100, 0x69));
  // 3528 mono bytes are 3528 × 8 = 28224 samples, 0.01 s at 2822400 Hz. Cutting 1000 bytes off
  // marks the file truncated but keeps that duration.
  Bytes plain = version + prop(2822400, 1, "DSD ") + chunk("DSD ", Bytes(3528, 0x69));
  Bytes cutProp = form(plain.size()) + plain;
  // The file is cut 30 bytes past FVER, partway into PROP. That still gives a DSD stream, but with
  // rate 0, and the file is marked truncated.
  cutProp.resize(16 + version.size() + 30);
  const std::vector<FileCase> cases = {
      {"5 GiB, the tags behind it", {{0, form(bodySize) + head}, {tailAt, tail}}, tailAt + tail.size(), "DSD",
       5644800, data * 8.0 / (5644800.0 * 2), false, "From ID3"},
      {"DST: the length from FRTE", {{0, form(dst.size()) + dst}}, 16 + dst.size(), "DST", 2822400, 10.0, false, ""},
      {"another compression", {{0, form(other.size()) + other}}, 16 + other.size(), "ABCD", 2822400, -1, false, ""},
      {"cut inside the sound data", {{0, form(plain.size()) + plain}}, 16 + plain.size() - 1000, "DSD", 2822400,
       0.01, true, ""},
      {"cut inside PROP", {{0, cutProp}}, cutProp.size(), "DSD", 0, -1, true, ""},
      {"no PROP", {{0, form(version.size()) + version}}, 16 + version.size(), "", 0, -1, false, ""},
  };
  checkFiles("DSDIFF", cases);
}

// The ID3 chunk wins over DIIN and COMT where both give a field; the others
// add what it lacks.
TEST(Dsdiff, TextChunks) {
  // The COMT comment of kind 3, reference 2 must come out as creating_machine. The odd 1-byte EMID
  // chunk before DIAR is padded, and DIAR and DITI must still be found after it.
  Bytes body = chunk("FVER", be(0x01050000, 4)) + prop(2822400, 2, "DSD ") + chunk("DSD ", Bytes(100, 0x69)) +
               chunk("COMT", be(1, 2) + comment(3, 2, "Recorder") + Bytes{0, 0}) +
               chunk("DIIN", chunk("EMID", text("x")) + chunk("DIAR", be(4, 4) + text("Anna")) +
                                 chunk("DITI", be(3, 4) + text("DII")));
  const struct {
    const char* name;
    Bytes extra;
    bool appended;  // after the form's declared end, as taggers add it
    const char* title;
  } cases[] = {
      {"DIIN alone", {}, false, "DII"},
      {"an ID3 chunk too", chunk("ID3 ", id3Title("From ID3")), false, "From ID3"},
      {"an ID3 chunk appended", chunk("ID3 ", id3Title("Appended")), true, "Appended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes all = body + c.extra;
    // When appended, the form size covers only body, so the ID3 chunk lies past the form's
    // declared end. It must still be read, and without marking the file truncated.
    MemoryFile file(form(c.appended ? body.size() : all.size()) + all);
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(tagOf(info, "title"), c.title);
    EXPECT_EQ(tagOf(info, "artist"), "Anna");
    EXPECT_EQ(tagOf(info, "creating_machine"), "Recorder");
    EXPECT_FALSE(info.truncated);
  }
}

// A WavPack block of DSD audio: the header (rate index, stereo), then the
// sub-blocks given.
Bytes wavPackDsd(uint32_t rateIndex, uint32_t total, const Bytes& subBlocks) {
  // The top flag bit is set, and the rate index goes in from bit 23.
  uint32_t flags = 0x80000000u | rateIndex << 23;
  // The 32-byte header's size field counts everything after its first 8 bytes, hence 24 +
  // sub-blocks. The total and block sample counts are the same, so the file is one block.
  return text("wvpk") + le32(uint32_t(24 + subBlocks.size())) + le16(0x410) + Bytes{0, 0} + le32(total) + le32(0) +
         le32(total) + le32(flags) + le32(0) + subBlocks;
}

TEST(WavPackDsd, RateShift) {
  // A sub-block with id 0x0E and a size of one 2-byte word: the shift and a pad byte.
  auto dsdBlock = [](uint8_t shift) { return Bytes{0x0E, 1, shift, 0}; };
  // A custom rate in three bytes: an odd-sized sub-block.
  Bytes customRate = Bytes{0x27 | 0x40, 2} + le(176400, 3) + Bytes{0};
  const struct {
    const char* name;
    Bytes file;
    uint32_t rate;
    const char* profile;
    double duration;  // negative: unknown
  } cases[] = {
      {"DSD64: 88200 shifted by 2", wavPackDsd(12, 352800, dsdBlock(2)), 2822400, "DSD64", 1.0},
      {"DSD128: a custom 176400 shifted by 2", wavPackDsd(15, 705600, customRate + dsdBlock(2)), 5644800, "DSD128",
       1.0},
      {"no DSD block: no shift", wavPackDsd(12, 88200, {}), 705600, "", 1.0},
      {"a damaged shift", wavPackDsd(12, 352800, dsdBlock(40)), 0, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.container, "WavPack");
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, "WavPack");
    EXPECT_EQ(info.streams[0].sampleRate, c.rate);
    EXPECT_EQ(info.streams[0].profile, c.profile);
    EXPECT_EQ(info.streams[0].bitDepth, 1u);
    if (c.duration < 0) EXPECT_LT(info.duration, 0);
    else EXPECT_DOUBLE_EQ(info.duration, c.duration);
  }
}

}  // namespace
}  // namespace qrn::test
