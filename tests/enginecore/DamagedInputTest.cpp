// Truncated and corrupted copies of every fixture: analysis must finish with
// a partial result or none, never crash, hang or overrun (the fuzz build runs
// the same code under AddressSanitizer).
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "core/Analyze.h"
#include "core/Formatter.h"

namespace qrn::test {
namespace {

constexpr uint32_t kAllFlags = kDelayMsec | kDelayPts | kDelaySamples | kWavPackMetaSeek;

void analyzeBytes(std::vector<uint8_t> bytes) {
  MemoryFile file(std::move(bytes));
  MediaInfo info = analyzeMedia(file, kAllFlags);
  std::string text = fitLines(formatLines(info), [](const std::string& s) { return s; });
  EXPECT_LE(text.size(), kTextBudget);
  EXPECT_FALSE(text.empty());
}

class Damaged : public ::testing::TestWithParam<std::string> {};

TEST_P(Damaged, EveryPrefixLengthClass) {
  auto bytes = readFile(mediaDir() + "/" + GetParam());
  const size_t lengths[] = {0, 1, 3, 4, 8, 11, 12, 16, 20, 27, 28, 32, 36, 44, 45, 64, 100, 128, 188,
                            200, 256, 333, 512, 1000, 1024, 4096, bytes.size() / 2, bytes.size() - 1};
  for (size_t n : lengths) {
    if (n > bytes.size()) continue;
    SCOPED_TRACE(n);
    analyzeBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
  }
}

TEST_P(Damaged, HeaderBytesOverwritten) {
  auto original = readFile(mediaDir() + "/" + GetParam());
  uint32_t seed = 12345;
  // Values that break sizes and counts in the worst ways.
  const uint8_t fills[] = {0x00, 0xFF, 0x7F, 0x80};
  for (int round = 0; round < 48; ++round) {
    auto bytes = original;
    size_t span = std::min<size_t>(bytes.size(), 2048);
    for (int k = 0; k < 6 && span; ++k) {
      seed = seed * 1103515245 + 12345;
      bytes[(seed >> 8) % span] = fills[(seed >> 4) & 3];
    }
    SCOPED_TRACE(round);
    analyzeBytes(std::move(bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Media, Damaged, ::testing::ValuesIn(mediaFixtures()), fixtureTestName);

}  // namespace
}  // namespace qrn::test
