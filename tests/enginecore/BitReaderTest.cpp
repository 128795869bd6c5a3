// The one bit reader under every codec header decoder, and the NAL unit
// payload copy that drops emulation prevention bytes.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "core/formats/codec/BitReader.h"

namespace qrn::test {
namespace {

TEST(BitReader, FieldsAndCodes) {
  // Each read as it comes: n > 0 reads n bits, 0 an unsigned and -1 a
  // signed Exp-Golomb code.
  struct Read {
    int n;
    int64_t want;
  };
  const struct {
    const char* name;
    Bytes data;
    std::vector<Read> reads;
    bool bad;
    size_t left;
  } cases[] = {
      {"fields across bytes", {0xA5, 0x3C}, {{3, 5}, {7, 0x14}, {6, 0x3C}}, false, 0},
      {"all 32 bits", {0xDE, 0xAD, 0xBE, 0xEF, 0x80}, {{32, 0xDEADBEEF}}, false, 8},
      {"unsigned codes 0, 1, 2 and 7", packBits({{1, 1}, {2, 3}, {3, 3}, {8, 7}}), {{0, 0}, {0, 1}, {0, 2}, {0, 7}},
       false, 2},
      {"signed codes 1, -1 and 2", packBits({{2, 3}, {3, 3}, {4, 5}}), {{-1, 1}, {-1, -1}, {-1, 2}}, false, 5},
      {"the longest prefix taken: 31 zeros", packBits({{0, 31}, {1, 1}, {5, 31}}), {{0, 0x80000004}}, false, 1},
      {"a prefix of 32 zeros is damage", Bytes(5, 0), {{0, 0}}, true, 8},
      {"past the end: zeros and bad", {0xFF}, {{4, 15}, {8, 0xF0}}, true, 0},
      {"a code cut short", {0x00, 0x01}, {{0, 0}}, true, 0},
      {"nothing to read", {}, {{1, 0}}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitReader b(c.data.data(), c.data.size());
    for (const auto& r : c.reads) {
      int64_t got = r.n > 0 ? int64_t(b.bits(r.n)) : r.n == 0 ? int64_t(b.ue()) : int64_t(b.se());
      EXPECT_EQ(got, r.want);
    }
    EXPECT_EQ(b.bad, c.bad);
    EXPECT_EQ(b.bitsLeft(), c.left);
  }
}

TEST(BitReader, SkipStopsAtTheEnd) {
  const Bytes data = {0x0F, 0xF0};
  BitReader b(data.data(), data.size());
  b.skip(4);
  EXPECT_EQ(b.position(), 4u);
  EXPECT_EQ(b.bits(8), 0xFFu);
  b.skip(100);
  EXPECT_TRUE(b.bad);
  EXPECT_EQ(b.bitsLeft(), 0u);
}

TEST(CopyRbsp, EmulationPreventionAndTheNextStartCode) {
  const struct {
    const char* name;
    Bytes data;
    size_t from, capacity;
    Bytes want;
  } cases[] = {
      {"00 00 03 loses its 03", {0x67, 0, 0, 3, 1, 0x42}, 1, 16, {0, 0, 1, 0x42}},
      // The zeros before it stay: trailing bits no decoder reads.
      {"the next start code ends it", {0x67, 0x42, 0, 0, 1, 0x68}, 1, 16, {0x42, 0, 0}},
      {"three zeros end it too", {0x67, 0x42, 0, 0, 0, 1}, 1, 16, {0x42, 0, 0}},
      {"an 03 after one zero stays", {0x67, 0, 3, 0x42}, 1, 16, {0, 3, 0x42}},
      {"the capacity bounds it", {0x67, 1, 2, 3, 4, 5}, 1, 3, {1, 2, 3}},
      {"from past the end", {0x67}, 2, 16, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.capacity, 0xEE);
    size_t n = copyRbsp(c.data.data(), c.data.size(), c.from, out.data(), c.capacity);
    out.resize(n);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace qrn::test
