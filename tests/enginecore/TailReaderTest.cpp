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
}

}  // namespace
}  // namespace qrn::test
