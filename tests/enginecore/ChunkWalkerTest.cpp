// The one chunk walker over every header layout it serves (RIFF, Wave64,
// AIFF, CAF, and the 64-bit layouts of DSDIFF and DSF that it must also
// carry): steps by declared sizes and padding, tolerance of a missing pad
// byte, clipping to the parent, the early-end rule, the count bound, and
// chunks appended after a parent's declared end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "core/Formatter.h"
#include "core/formats/common/ChunkWalker.h"

namespace qrn::test {
namespace {

struct NamedLayout {
  const char* name;
  ChunkLayout layout;
};

const NamedLayout kLayouts[] = {
    {"Riff", kRiffChunks},
    {"Wave64", kWave64Chunks},
    {"Aiff", kAiffChunks},
    {"Caf", kCafChunks},
    {"Dsdiff", kDsdiffChunks},
    {"Dsf", kDsfChunks},
};

void PrintTo(const NamedLayout& l, std::ostream* os) { *os << l.name; }

// A GUID id: the four characters, then a fixed tail.
const Bytes kGuidTail = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

class ChunkWalker : public ::testing::TestWithParam<NamedLayout> {
 protected:
  const ChunkLayout& layout() const { return GetParam().layout; }
  uint32_t header() const { return layout().headerBytes(); }
  Bytes number(uint64_t v, int width) const { return layout().bigEndian ? be(v, width) : le(v, width); }
  uint32_t code(const std::string& id) const {
    Bytes b = text(id);
    return static_cast<uint32_t>(layout().bigEndian ? b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]
                                                    : b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
  }
  uint64_t padOf(uint64_t n) const { return (layout().alignment - n % layout().alignment) % layout().alignment; }

  // A chunk whose size field says `declared` body bytes (default: the body's
  // own), with its padding unless `pad` is false.
  Bytes chunk(const std::string& id, const Bytes& body, int64_t declared = -1, bool pad = true) const {
    uint64_t size = declared < 0 ? body.size() : uint64_t(declared);
    if (layout().sizeCountsHeader) size += header();
    Bytes out = text(id);
    if (layout().idBytes == 16) out = out + kGuidTail;
    out = out + number(size, layout().sizeBytes) + body;
    if (pad) out.resize(out.size() + padOf(body.size()), 0);
    return out;
  }

  struct Walked {
    std::vector<ChunkRef> chunks;
    bool endedEarly = false;
    bool bound = false;
  };
  Walked walk(const Bytes& file, uint64_t begin, uint64_t end, bool beyondEnd = false) const {
    MemoryFile f(file);
    MediaSource src(f);
    ChunkWalk w(src, layout(), begin, end, beyondEnd);
    Walked out;
    ChunkRef c;
    while (w.next(c)) out.chunks.push_back(c);
    out.endedEarly = w.fileEndedEarly();
    out.bound = w.boundReached();
    return out;
  }
};

TEST_P(ChunkWalker, StepsBySizeAndPadding) {
  Bytes file = chunk("abcd", text("odd")) + chunk("efgh", text("body")) + chunk("LIST", text("INFOxy"));
  Walked w = walk(file, 0, file.size());
  ASSERT_EQ(w.chunks.size(), 3u);
  EXPECT_EQ(w.chunks[0].id, code("abcd"));
  EXPECT_EQ(w.chunks[0].offset, header());
  EXPECT_EQ(w.chunks[0].size, 3u);
  EXPECT_EQ(w.chunks[1].id, code("efgh"));
  EXPECT_EQ(w.chunks[1].offset, 2 * header() + 3 + padOf(3));
  EXPECT_EQ(w.chunks[2].form, code("INFO"));
  for (const ChunkRef& c : w.chunks) EXPECT_FALSE(c.cut || c.clipped);
  EXPECT_FALSE(w.endedEarly);
  EXPECT_FALSE(w.bound);
}

TEST_P(ChunkWalker, EndsAndEarlyEnds) {
  const Bytes first = chunk("abcd", text("12345"));
  const Bytes past = first + chunk("efgh", text("1234"), 400);
  const Bytes unpadded = chunk("abcd", text("12345"), -1, false);
  // A second chunk of 4 bytes, then bytes that are no part of the parent,
  // which ends two bytes into that body.
  const Bytes overrun = first + chunk("efgh", text("1234")) + Bytes(8, 0);
  const uint64_t twoIn = first.size() + header() + 2;
  const struct {
    const char* name;
    Bytes file;
    uint64_t end;  // the parent's declared end
    size_t chunks;
    bool endedEarly, lastCut, lastClipped;
  } cases[] = {
      {"a body past the end of the file", past, first.size() + header() + 400, 2, true, true, false},
      {"a parent that declares no end", past, kToFileEnd, 2, true, true, false},
      {"the parent declares another chunk the file lacks", first, first.size() + 2 * header(), 1, true, false,
       false},
      {"a missing pad byte at the end is no early end", unpadded, unpadded.size() + padOf(5), 1, false, false,
       false},
      {"a child past its parent is clipped to it", overrun, twoIn, 2, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Walked w = walk(c.file, 0, c.end);
    ASSERT_EQ(w.chunks.size(), c.chunks);
    EXPECT_EQ(w.endedEarly, c.endedEarly);
    EXPECT_EQ(w.chunks.back().cut, c.lastCut);
    EXPECT_EQ(w.chunks.back().clipped, c.lastClipped);
    if (c.lastClipped) EXPECT_EQ(w.chunks.back().offset + w.chunks.back().size, c.end);
  }
}

TEST_P(ChunkWalker, CountBoundIsReportedAndNamed) {
  Bytes file;
  for (size_t i = 0; i < kMaxChunksPerWalk + 5; ++i) file = file + chunk("tiny", {});
  Walked w = walk(file, 0, file.size());
  EXPECT_EQ(w.chunks.size(), kMaxChunksPerWalk);
  EXPECT_TRUE(w.bound);
  EXPECT_FALSE(w.endedEarly);
  // Exactly as many chunks as the bound leave nothing out.
  file.resize(kMaxChunksPerWalk * chunk("tiny", {}).size());
  EXPECT_FALSE(walk(file, 0, file.size()).bound);
}

TEST_P(ChunkWalker, ChunksAppendedBeyondTheDeclaredEnd) {
  Bytes declared = chunk("abcd", text("1234"));
  Bytes appended = chunk("efgh", text("5678"));
  // Whole chunks after the declared end are taken; a partial one is not,
  // and is no early end.
  Walked w = walk(declared + appended + text("zzzz"), 0, declared.size(), true);
  ASSERT_EQ(w.chunks.size(), 2u);
  EXPECT_EQ(w.chunks[1].id, code("efgh"));
  EXPECT_FALSE(w.endedEarly);
  Bytes partial = chunk("efgh", text("5678"), 4000);
  w = walk(declared + partial, 0, declared.size(), true);
  EXPECT_EQ(w.chunks.size(), 1u);
  EXPECT_FALSE(w.endedEarly);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChunkWalker, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Pad bytes left out between chunks, and ids that are no ids, where ids are
// four printable characters.
TEST(ChunkWalkerRiff, MissingPadBetweenChunksAndJunkAfterTheLast) {
  Bytes odd = text("abcd") + le32(3) + text("odd");
  Bytes next = text("efgh") + le32(2) + text("ok");
  MemoryFile file(odd + next + Bytes(12, 0));
  MediaSource src(file);
  ChunkWalk w(src, kRiffChunks, 0, kToFileEnd);
  ChunkRef c;
  ASSERT_TRUE(w.next(c));
  ASSERT_TRUE(w.next(c));
  EXPECT_EQ(c.offset, odd.size() + 8);
  EXPECT_FALSE(w.next(c));
  EXPECT_FALSE(w.fileEndedEarly());
}

TEST(ChunkWalkerNote, BoundNamedInTheText) {
  MediaInfo info;
  info.opened = info.recognised = true;
  noteLeftOut(info, "chunks after the first 1024");
  noteLeftOut(info, "chunks after the first 1024");
  std::vector<std::string> lines = formatLines(info);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Note: left out: chunks after the first 1024."), 1);
}

}  // namespace
}  // namespace qrn::test
