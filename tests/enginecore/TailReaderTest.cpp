// TailReader: reads back from a file's end stop at the caller's test, the
// floor, the safety stop (said, not taken as an answer) or a short read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/formats/common/TailReader.h"

namespace qrn::test {
namespace {

std::vector<uint8_t> numbered(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

struct WindowCase {
  const char* name;
  size_t fileSize;
  uint64_t floor;
  TailBound bound;
  size_t wanted;         // the test is met once the window holds this many bytes
  TailEnd end;
  std::vector<size_t> sizes;  // the window sizes the test saw
};

TEST(TailReader, WindowGrowsUntilTheTestFloorOrStop) {
  const WindowCase cases[] = {
      {"found in the first step", 10000, 0, {1000, 8000}, 500, TailEnd::Found, {1000}},
      {"steps double", 10000, 0, {1000, 8000}, 3000, TailEnd::Found, {1000, 2000, 4000}},
      {"safety stop", 10000, 0, {1000, 3000}, 9000, TailEnd::SafetyStop, {1000, 2000, 3000}},
      {"floor first", 10000, 8500, {1000, 8000}, 9000, TailEnd::Floor, {1000, 1500}},
      {"whole file", 1500, 0, {1000, 8000}, 9000, TailEnd::Floor, {1000, 1500}},
      {"no first step: all at once", 10000, 0, {0, 4000}, 9000, TailEnd::SafetyStop, {4000}},
      {"empty file", 0, 0, {1000, 8000}, 1, TailEnd::Floor, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = numbered(c.fileSize);
    MemoryFile file(bytes);
    MediaSource src(file);
    TailReader tail(src, c.floor, c.bound);
    std::vector<size_t> sizes;
    TailEnd end = tail.window([&](const uint8_t* data, size_t size) {
      sizes.push_back(size);
      // The window always ends at the file's end, bytes in order.
      EXPECT_EQ(0, std::memcmp(data, bytes.data() + bytes.size() - size, size));
      return size >= c.wanted;
    });
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(tail.stopped(), c.end == TailEnd::SafetyStop);
  }
}

struct ChainCase {
  const char* name;
  uint64_t floor;
  TailBound bound;
  std::vector<std::pair<uint64_t, size_t>> reads;  // offset, size, in order
  size_t answered;        // reads that give bytes
  bool stopped;
};

TEST(TailReader, ChainReadsStayInsideTheBound) {
  const ChainCase cases[] = {
      {"inside", 0, {0, 1000}, {{996, 4}, {900, 13}}, 2, false},
      {"too far back", 0, {0, 500}, {{996, 4}, {10, 13}}, 1, true},
      {"before the floor", 500, {0, 1000}, {{996, 4}, {400, 13}}, 1, false},
      {"past the end", 0, {0, 1000}, {{998, 4}}, 0, false},
      {"steps counted", 0, {0, 1000, 2}, {{996, 4}, {990, 4}, {980, 4}}, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = numbered(1000);
    MemoryFile file(bytes);
    MediaSource src(file);
    TailReader tail(src, c.floor, c.bound);
    size_t answered = 0;
    for (auto [offset, n] : c.reads) {
      std::vector<uint8_t> got = tail.read(offset, n);
      if (got.empty()) continue;
      ++answered;
      EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + n));
    }
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(tail.stopped(), c.stopped);
  }
}

TEST(TailReader, ReadsBackFromARegionsEnd) {
  std::vector<uint8_t> bytes = numbered(10000);
  MemoryFile file(bytes);
  MediaSource src(file);
  TailReader tail(src, 1000, {1000, 8000}, 6000);
  std::vector<size_t> sizes;
  EXPECT_EQ(tail.window([&](const uint8_t* data, size_t size) {
    sizes.push_back(size);
    EXPECT_EQ(0, std::memcmp(data, bytes.data() + 6000 - size, size));
    return false;
  }), TailEnd::Floor);
  EXPECT_EQ(sizes, (std::vector<size_t>{1000, 2000, 4000, 5000}));
  EXPECT_EQ(tail.read(5996, 4), std::vector<uint8_t>(bytes.begin() + 5996, bytes.begin() + 6000));
  EXPECT_TRUE(tail.read(5998, 4).empty());  // past the region's end
  EXPECT_TRUE(tail.read(999, 4).empty());   // before the floor
  EXPECT_FALSE(tail.stopped());
}

TEST(TailReader, SafetyStopIsNotedOnlyWhenReached) {
  std::vector<uint8_t> bytes = numbered(4096);
  MemoryFile file(bytes);
  MediaSource src(file);
  MediaInfo info;
  TailReader found(src, 0, {1024, 2048});
  found.window([](const uint8_t*, size_t) { return true; });
  found.noteStop(info, "last pages");
  EXPECT_TRUE(info.leftOut.empty());
  TailReader stopped(src, 0, {1024, 2048});
  stopped.window([](const uint8_t*, size_t) { return false; });
  stopped.noteStop(info, "last pages");
  EXPECT_EQ(info.leftOut, std::vector<std::string>{"last pages further back than 2 KiB from the end"});
  TailReader counted(src, 0, {0, 4096, 1});
  counted.read(4000, 4);
  counted.read(3000, 4);
  MediaInfo steps;
  counted.noteStop(steps, "tag times");
  EXPECT_EQ(steps.leftOut, std::vector<std::string>{"tag times further back than 1 reads from the end"});
}

struct BlockCase {
  const char* name;
  size_t fileSize;
  uint64_t floor;
  TailBound bound;
  uint64_t structureFrom;  // blocks starting at or after this offset hold structure
  int64_t settledAt;       // the search is settled once a block starts at or before this offset
  TailEnd end;
  std::vector<std::pair<uint64_t, size_t>> blocks;  // start and size of each block walked
};

TEST(TailReader, BlocksGrowUntilSettledFloorOrBareStretch) {
  constexpr size_t kOverlap = 100;
  const int64_t kNever = -1;
  const size_t k = kScanBlock;
  const BlockCase cases[] = {
      {"settled in the first block", 10000, 0, {1000, 8000}, 0, 9000, TailEnd::Found, {{9000, 1000}}},
      {"blocks double down to the floor", 10000, 2500, {1000, 100000}, 0, kNever, TailEnd::Floor,
       {{9000, 1000}, {7000, 2000}, {3000, 4000}, {2500, 500}}},
      // After the last block with structure, blocks are cut so the bare
      // stretch ends at the safety stop.
      {"safety stop: bytes in a row without structure", 10000, 0, {1000, 3000}, 9000, kNever,
       TailEnd::SafetyStop, {{9000, 1000}, {7000, 2000}, {6000, 1000}}},
      {"structure starts the count afresh", 10000, 0, {1000, 3000}, 3000, kNever, TailEnd::SafetyStop,
       {{9000, 1000}, {7000, 2000}, {4000, 3000}, {1000, 3000}}},
      {"blocks stop growing at the scan block", 3 * k, 0, {k / 2, 1 << 30}, 0, kNever, TailEnd::Floor,
       {{3 * k - k / 2, k / 2}, {3 * k - 3 * k / 2, k}, {k / 2, k}, {0, k / 2}}},
      {"no first step: scan blocks", 3 * k, 0, {0, 1 << 30}, 0, kNever, TailEnd::Floor,
       {{2 * k, k}, {k, k}, {0, k}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = numbered(c.fileSize);
    MemoryFile file(bytes);
    MediaSource src(file);
    TailReader tail(src, c.floor, c.bound);
    std::vector<std::pair<uint64_t, size_t>> blocks;
    TailEnd end = tail.blocks(kOverlap, [&](const uint8_t* data, size_t size, uint64_t dataAt, size_t blockEnd,
                                            bool fileEnd) {
      // Each block comes with the first bytes of the block after it.
      size_t carried = blocks.empty() ? 0 : std::min(kOverlap, blocks.back().second);
      EXPECT_EQ(size, blockEnd + carried);
      EXPECT_EQ(0, std::memcmp(data, bytes.data() + dataAt, size));
      EXPECT_EQ(fileEnd, blocks.empty());
      blocks.emplace_back(dataAt, blockEnd);
      return TailBlock{dataAt >= c.structureFrom, static_cast<int64_t>(dataAt) <= c.settledAt};
    });
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(tail.reached(), blocks.empty() ? c.fileSize : blocks.back().first);
    EXPECT_EQ(tail.stopped(), c.end == TailEnd::SafetyStop);
  }
}

TEST(TailReader, ShortReadIsNotAnAnswer) {
  // A file larger than the read budget: the cap cuts the window short.
  struct Big : FileAccess {
    uint64_t size() const override { return 64ull << 20; }
    size_t readAt(uint64_t, void* dst, size_t n) override {
      std::memset(dst, 0, n);
      return n;
    }
  } file;
  MediaSource src(file);
  src.read(0, kReadBudget - 1000);
  TailReader tail(src, 0, {4096, 1 << 20});
  EXPECT_EQ(tail.window([](const uint8_t*, size_t) { return false; }), TailEnd::Short);
  EXPECT_FALSE(tail.stopped());
  // A file that reads shorter than it says: the block walk ends unwalked.
  struct Shrunk : FileAccess {
    uint64_t size() const override { return 10000; }
    size_t readAt(uint64_t, void*, size_t) override { return 0; }
  } shrunk;
  MediaSource shrunkSrc(shrunk);
  TailReader blocks(shrunkSrc, 0, {1000, 8000});
  bool walked = false;
  EXPECT_EQ(blocks.blocks(10, [&](const uint8_t*, size_t, uint64_t, size_t, bool) {
    walked = true;
    return TailBlock{};
  }), TailEnd::Short);
  EXPECT_FALSE(walked);
  EXPECT_EQ(blocks.reached(), 10000u);
}

}  // namespace
}  // namespace qrn::test
