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
  EXPECT_EQ(src.tail().size(), kTailWindow);
  auto rest = src.read(kReadBudget, 2 * kReadBudget);
  EXPECT_EQ(rest.size(), kReadBudget - kHeadWindow - kTailWindow);
  EXPECT_TRUE(src.read(0, 1).empty());
  EXPECT_EQ(src.bytesRead(), kReadBudget);
}

TEST(MediaSource, TailOfSmallFileComesFromTheHead) {
  MemoryFile file(counting(1000));
  MediaSource src(file);
  src.head();
  auto tail = src.tail(100);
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
}

}  // namespace
}  // namespace qrn
