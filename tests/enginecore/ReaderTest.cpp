// The bounded reader and the budgeted source: edge cases where a careless
// check would overflow or read past the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/ByteReader.h"
#include "core/MediaSource.h"

namespace qrn {
namespace {

const uint8_t kBytes[] = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(ByteReader, HugeSkipsAndSeeksFailWithoutMoving) {
  const uint64_t cases[] = {9, std::numeric_limits<uint64_t>::max(), std::numeric_limits<size_t>::max(),
                            uint64_t(1) << 32};
  for (uint64_t n : cases) {
    SCOPED_TRACE(n);
    ByteReader r(kBytes, sizeof kBytes);
    r.skip(2);
    EXPECT_FALSE(r.skip(n));
    EXPECT_FALSE(r.seek(n));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.pos(), 2u);
    EXPECT_FALSE(r.has(n));
  }
}

TEST(ByteReader, ShortReadsGiveZeroAndFail) {
  ByteReader r(kBytes, sizeof kBytes);
  r.skip(6);
  EXPECT_EQ(r.be32(), 0u);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.pos(), 6u);
  EXPECT_EQ(r.le16(), 0x0807u);
}

TEST(ByteReader, SubOverShortRangeCoversTheRest) {
  ByteReader r(kBytes, sizeof kBytes);
  r.skip(5);
  ByteReader sub = r.sub(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(sub.size(), 3u);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(sub.u8(), 6u);
}

TEST(ByteReader, EmptyReader) {
  ByteReader r;
  EXPECT_EQ(r.u8(), 0u);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.sub(4).size(), 0u);
}

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7);
  return v;
}

TEST(MediaSource, NeverReadsMoreThanTheBudget) {
  MemoryFile file(counting(3 * kReadBudget));
  MediaSource src(file);
  EXPECT_EQ(src.head().size(), kHeadWindow);
  constexpr size_t kTail = 128 * 1024;
  EXPECT_EQ(src.read(3 * kReadBudget - kTail, kTail).size(), kTail);
  auto rest = src.read(kReadBudget, 2 * kReadBudget);
  EXPECT_EQ(rest.size(), kReadBudget - kHeadWindow - kTail);
  EXPECT_TRUE(src.capped());
  // The head window still answers; nothing new can be fetched.
  EXPECT_EQ(src.read(0, 1).size(), 1u);
  EXPECT_TRUE(src.read(2 * kReadBudget + 5, 1).empty());
  EXPECT_EQ(src.bytesRead(), kReadBudget);
}

// A file whose every read fails: each attempt still counts, so a parser that
// keeps seeking is stopped.
class FailingFile : public FileAccess {
 public:
  uint64_t size() const override { return uint64_t(1) << 40; }
  size_t readAt(uint64_t, void*, size_t) override {
    ++calls;
    return 0;
  }
  size_t calls = 0;
};

TEST(MediaSource, NeverMakesMoreThanTheMostReads) {
  FailingFile file;
  MediaSource src(file);
  for (size_t i = 0; i < kMaxReads + 100; ++i) EXPECT_TRUE(src.read(i * 1000003, 8).empty());
  EXPECT_EQ(file.calls, kMaxReads);
  EXPECT_EQ(src.readsMade(), kMaxReads);
  EXPECT_TRUE(src.capped());
}

class CountingFile : public MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    ++calls;
    return MemoryFile::readAt(offset, dst, n);
  }
  size_t calls = 0;
};

TEST(MediaSource, SmallReadsComeFromCachedBlocks) {
  const uint64_t kFar = 10 * kCacheBlock + 100;
  CountingFile file(counting(64 * kCacheBlock + 10));
  MediaSource src(file);
  auto first = src.read(kFar, 16);
  auto again = src.read(kFar + 8, 16);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(again[0], first[8]);
  EXPECT_EQ(first[0], static_cast<uint8_t>(kFar * 7));
  EXPECT_EQ(file.calls, 1u);
  EXPECT_EQ(src.bytesRead(), kCacheBlock);
  // Across a block boundary: one more read, of the missing block only.
  auto across = src.read(11 * kCacheBlock - 4, 8);
  ASSERT_EQ(across.size(), 8u);
  EXPECT_EQ(across[4], static_cast<uint8_t>(11 * kCacheBlock * 7));
  EXPECT_EQ(file.calls, 2u);
  // The last, short block of the file.
  EXPECT_EQ(src.read(64 * kCacheBlock + 5, 100).size(), 5u);
  EXPECT_FALSE(src.capped());
}

TEST(MediaSource, HeadGrowsWithoutMovingItsBytes) {
  MemoryFile file(counting(100000));
  MediaSource src(file);
  const uint8_t* before = src.head(kProbeWindow).data();
  EXPECT_EQ(src.head(kProbeWindow).size(), kProbeWindow);
  EXPECT_EQ(src.bytesRead(), kProbeWindow);
  const auto& grown = src.head(50000);
  EXPECT_EQ(grown.size(), 50000u);
  EXPECT_EQ(grown.data(), before);
  EXPECT_EQ(grown[49999], static_cast<uint8_t>(49999 * 7));
  EXPECT_EQ(src.bytesRead(), 50000u);
}

TEST(MediaSource, TailOfSmallFileComesFromTheHead) {
  MemoryFile file(counting(1000));
  MediaSource src(file);
  src.head();
  auto tail = src.read(900, 100);
  ASSERT_EQ(tail.size(), 100u);
  EXPECT_EQ(tail[0], static_cast<uint8_t>(900 * 7));
  EXPECT_EQ(src.bytesRead(), 1000u);
}

TEST(MediaSource, ReadsPastTheEndAreEmpty) {
  MemoryFile file(counting(10));
  MediaSource src(file);
  EXPECT_TRUE(src.read(10, 5).empty());
  EXPECT_TRUE(src.read(std::numeric_limits<uint64_t>::max(), 5).empty());
  EXPECT_EQ(src.read(8, 5).size(), 2u);
  // An empty read inside the head window copies nothing.
  src.head();
  EXPECT_TRUE(src.read(3, 0).empty());
}

}  // namespace
}  // namespace qrn
