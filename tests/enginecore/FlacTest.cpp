// FLAC metadata blocks walked by their headers (pictures and padding of
// megabytes stepped over), the cover chosen among pictures, Vorbis comment
// entries (languages, long values, damaged counts and lengths), and the
// language codes shown for tags of every container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PieceFile.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/tags/TextDecoding.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, most significant first, so be(b, 0x123456, 3) appends 12 34 56;
// any bits above the n-th byte are dropped.
void be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Appends the low n bytes least significant first, the byte order of the lengths and count in a
// Vorbis comment block.
void le(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A FLAC metadata block header: one byte holding the type in its low seven bits, with the top bit
// set on the last block, then the body length as 24 bits big-endian.
Bytes blockHeader(uint8_t type, uint32_t length, bool last) {
  Bytes b = {static_cast<uint8_t>(type | (last ? 0x80 : 0))};
  be(b, length, 3);
  return b;
}
// Builds a 34-byte STREAMINFO: block sizes of 4096, zero frame sizes, then one 64-bit word packing
// a 20-bit rate at bit 44, channels minus one (1, so stereo) at bit 41, bits minus one (15, so 16
// bits) at bit 36 and a 36-bit sample count; the 16 zero bytes stand where the MD5 goes. With
// 44100 Hz and 44100 * 60 samples this gives the 60 s the tests expect.
Bytes streamInfo(uint32_t rate, uint64_t samples) {
  Bytes b = blockHeader(0, 34, false);
  be(b, 4096, 2);
  be(b, 4096, 2);
  be(b, 0, 6);
  be(b, uint64_t(rate) << 44 | uint64_t(1) << 41 | uint64_t(15) << 36 | samples, 8);
  b.resize(b.size() + 16);
  return b;
}
// The vendor string is the three bytes "ven" after their length. A non-zero count is written
// instead of entries.size(), so a block can claim more entries than it holds.
Bytes commentBlock(const std::vector<std::string>& entries, bool last, uint32_t count = 0) {
  Bytes body;
  le(body, 3, 4);
  text(body, "ven");
  le(body, count ? count : entries.size(), 4);
  for (const auto& e : entries) {
    le(body, e.size(), 4);
    text(body, e);
  }
  // The header is built after the body, so its length always matches what was written.
  Bytes b = blockHeader(4, static_cast<uint32_t>(body.size()), last);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// A PICTURE block's header and the data's first bytes; the rest of its
// dataLength bytes follow as a gap.
Bytes pictureHead(uint32_t type, const Bytes& signature, uint32_t dataLength, uint32_t blockLength) {
  Bytes body;
  // Fields in order: picture type (3 is the front cover), MIME length 10 and "image/jpeg", an
  // empty description, 600x600, depth 24, no palette, then dataLength. That is eight 4-byte fields
  // plus the MIME type, the 42 bytes of kPictureFields.
  be(body, type, 4);
  be(body, 10, 4);
  text(body, "image/jpeg");
  be(body, 0, 4);
  be(body, 600, 4);
  be(body, 600, 4);
  be(body, 24, 4);
  be(body, 0, 4);
  be(body, dataLength, 4);
  body.insert(body.end(), signature.begin(), signature.end());
  // A zero blockLength gives the consistent 42 + dataLength. Any other value lets the block length
  // disagree with the data length it claims.
  Bytes b = blockHeader(6, blockLength ? blockLength : 32 + 10 + dataLength, false);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
constexpr uint32_t kPictureFields = 32 + 10;  // fixed fields and the MIME type

// A block takes head.size() + gap bytes of the file; the gap is counted in offsets but never
// stored.
struct Block {
  Bytes head;        // written bytes
  uint64_t gap = 0;  // unwritten bytes after them
};

// "fLaC", STREAMINFO, the given blocks, then a gigabyte of audio.
PieceFile flacFile(const std::vector<Block>& blocks) {
  std::vector<Piece> pieces;
  Bytes start = {'f', 'L', 'a', 'C'};
  Bytes info = streamInfo(44100, 44100 * 60);
  start.insert(start.end(), info.begin(), info.end());
  pieces.push_back({0, start});
  // pos is the offset of the next block. Adding each gap without writing it lets megabytes of
  // picture or padding cost no memory.
  uint64_t pos = start.size();
  for (const auto& b : blocks) {
    pieces.push_back({pos, b.head});
    pos += b.head.size() + b.gap;
  }
  // 0xFF 0xF8 is the sync code that opens a FLAC frame. It sits right after the last metadata
  // block, and the file runs a gigabyte past it.
  pieces.push_back({pos, Bytes{0xFF, 0xF8}});
  return PieceFile(pieces, pos + (1ull << 30));
}

TEST(Flac, MetadataBlocksSteppedOverBySize) {
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0}, png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 5 << 20 is 5 MiB, which still fits the 24-bit block length with the 42 fixed bytes added.
  const uint32_t big = 5 << 20;
  // In the last case the block claims 142 bytes while its picture claims 5 MiB. The expected empty
  // cover, with the title still found, means the next block is reached by the block length.
  const struct {
    const char* name;
    std::vector<Block> blocks;
    const char* cover;
    uint64_t coverBytes;
  } cases[] = {
      {"a 5 MiB front cover before the comments",
       {{pictureHead(3, jpeg, big, 0), big - 4}, {commentBlock({"TITLE=Song"}, true)}}, "JPEG", big},
      {"3 MiB of padding, then the comments",
       {{blockHeader(1, 3 << 20, false), 3 << 20}, {commentBlock({"TITLE=Song"}, true)}}, "", 0},
      {"the front cover wins over an earlier picture",
       {{pictureHead(0, png, 1000, 0), 1000 - 8}, {pictureHead(3, jpeg, big, 0), big - 4},
        {commentBlock({"TITLE=Song"}, true)}},
       "JPEG", big},
      {"a picture claiming more data than its block",
       {{pictureHead(3, jpeg, big, kPictureFields + 100), 100 - 4}, {commentBlock({"TITLE=Song"}, true)}}, "", 0},
  };
  // In each case the picture gap is dataLength minus the signature already written, for example
  // big - 4 after the 4-byte JPEG signature, so the next block starts exactly where the header
  // length says.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceFile file = flacFile(c.blocks);
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_EQ(mi.container, "FLAC");
    EXPECT_NEAR(mi.duration, 60.0, 1e-9);
    EXPECT_TRUE(hasTag(mi, "title", "Song"));
    EXPECT_EQ(mi.cover.type, c.cover);
    EXPECT_EQ(mi.cover.bytes, c.coverBytes);
    EXPECT_FALSE(mi.truncated);
    // total() must stay within 64 KiB while the file spans more than a gigabyte, so the walk has
    // to step over blocks and audio by their lengths.
    EXPECT_LE(file.total(), 64u * 1024);
  }
}

TEST(VorbisComments, EntriesLanguagesAndDamage) {
  // 1500 Japanese characters of three bytes each: longer than a value is kept.
  std::string longValue;
  // Each appended sequence is one three-byte UTF-8 character, so the value is 4500 bytes.
  for (int i = 0; i < 1500; ++i) longValue += "\xE3\x81\x82";
  const struct {
    const char* name;
    Bytes block;
    const char* language;
    std::vector<std::pair<std::string, std::string>> tags;
  } cases[] = {
      {"an ISO 639-2 code", commentBlock({"LANGUAGE=fre", "TITLE=T"}, true), "fre", {{"title", "T"}}},
      {"an ISO 639-1 code", commentBlock({"language=en"}, true), "eng", {}},
      {"a language name as its code", commentBlock({"LANGUAGE=English"}, true), "eng", {}},
      {"field names as ours, technical fields left out",
       commentBlock({"TRACKNUMBER=3", "TotalTracks=12", "ALBUM ARTIST=AA", "DESCRIPTION=D", "ENCODER=Lavf",
                     "ENCODED-BY=Me", "CONDUCTOR=C"}, true),
       "", {{"track", "3"}, {"tracktotal", "12"}, {"album_artist", "AA"}, {"comment", "D"}, {"conductor", "C"}}},
      {"entries without a key or '=' are skipped", commentBlock({"=x", "NOVALUE", "ARTIST=A"}, true), "",
       {{"artist", "A"}}},
      {"a count larger than the entries", commentBlock({"TITLE=T"}, true, 0xFFFFFFFF), "", {{"title", "T"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One Block with no gap: the comment block is the last metadata block and directly precedes
    // the audio.
    PieceFile file = flacFile({{c.block}});
    MediaInfo mi = analyzeMedia(file, 0);
    // STREAMINFO alone gives the single audio stream that carries the language.
    ASSERT_EQ(mi.streams.size(), 1u);
    EXPECT_EQ(mi.streams[0].language, c.language);
    // The tags are compared as an ordered list, so the order of entries and the lower-case renamed
    // keys both matter. A LANGUAGE entry appears only as the stream's language.
    EXPECT_EQ(mi.tags, c.tags);
  }
  // A value cut to what a report can show stays valid UTF-8.
  PieceFile file = flacFile({{commentBlock({"TITLE=" + longValue}, true)}});
  MediaInfo mi = analyzeMedia(file, 0);
  ASSERT_EQ(mi.tags.size(), 1u);
  const std::string& title = mi.tags[0].second;
  EXPECT_LT(title.size(), longValue.size());
  // Every character is three bytes, so a length that is a multiple of three shows no character was
  // split.
  EXPECT_EQ(title.size() % 3, 0u);
  EXPECT_TRUE(isValidUtf8(reinterpret_cast<const uint8_t*>(title.data()), title.size()));
}

}  // namespace
}  // namespace qrn::test
