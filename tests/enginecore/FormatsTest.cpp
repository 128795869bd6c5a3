// The registry of parsers, over every fixture: at most one signature test
// matches a file, the parser it names takes the file, and trying that
// parser first gives the same answer as trying every parser in the
// registry's order, the search of last resort after them all.
#include <gtest/gtest.h>

#include <string>

#include "MediaFiles.h"
#include "core/Analyze.h"
#include "core/formats/Formats.h"

namespace qrn::test {
namespace {

// The first parser of the registry, in its order, that takes the file,
// else the search of last resort.
std::string containerInOrder(const std::string& path) {
  DiskFile file(path);
  MediaSource src(file);
  for (const FormatEntry& format : kFormats) {
    MediaInfo info;
    if (format.run(src, 0, info)) return info.container;
  }
  MediaInfo info;
  return kLastResort(src, info) ? info.container : "";
}

class Signatures : public ::testing::TestWithParam<std::string> {};

TEST_P(Signatures, NameOneFormatWhoseParserTakesTheFile) {
  DiskFile file(GetParam());
  MediaSource src(file);
  const auto& head = src.head(kProbeWindow);
  const FormatEntry* named = nullptr;
  for (const FormatEntry& format : kFormats) {
    if (!format.signature || !format.signature(head.data(), head.size())) continue;
    EXPECT_EQ(named, nullptr) << "two signatures match";
    named = &format;
  }
  // A damaged copy may be declined by the parser its signature names.
  std::string name = GetParam().substr(GetParam().find_last_of('/') + 1);
  MediaInfo guessed;
  if (named && !isDamaged(name)) EXPECT_TRUE(named->run(src, 0, guessed));
  DiskFile again(GetParam());
  EXPECT_EQ(analyzeMedia(again, 0).container, containerInOrder(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Media, Signatures, ::testing::ValuesIn(allMediaPaths()), fixtureTestName);

}  // namespace
}  // namespace qrn::test
