// Whole runs of the program with the scripted engine whose reports must equal
// committed files byte for byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ProgramCopy.h"
#include "RunChecks.h"
#include "Text.h"

namespace report {
namespace {

// The fixture's name is appended directly to the converted folder, with no separator added here.
std::wstring fixturePath(const wchar_t* name) {
  return harness::fromUnixPath(harness::toUtf16(QB_REPORT_FIXTURES)) + name;
}

// One committed report: the media goes to mediaFolder and mediaName under the program's folder,
// and the engine answers with text, comment and version.
struct FixtureCase {
  const char* name;
  const wchar_t* fixture;
  std::wstring mediaFolder;  // under the program's folder, made first
  std::wstring mediaName;
  std::wstring text;  // ReportText, in code page 932
  std::wstring comment;
  int32_t version;
};

// Lets gtest print the case's name instead of the struct's bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// The second case mixes LF, CRLF and lone CR breaks in Japanese text, with a Japanese media name,
// a comment holding a percent sign and a six-digit version.
const FixtureCase kFixtureCases[] = {
    // Two lines ending in a break, version 42, empty comment: five lines.
    {"SampleMp4", L"sample-mp4-two-lines.txt", L"clips\\", L"sample.mp4", L"first line\r\nsecond line\r\n", L"", 42},
    {"ShiftJisMixedBreaks", L"sjis-mixed-breaks.txt", L"media\\", L"\u30b5\u30f3\u30d7\u30eb\u52d5\u753b.mp4",
     L"\u5f62\u5f0f: MPEG-4 (\u8868\u793a\u30bd\u30d5\u30c8)\n\u9577\u3055: 00:01:02.345\r\n\r"
     L"\u6620\u50cf: H.264 1920x1080\r\u97f3\u58f0: AAC 48000Hz 2ch\r\n",
     L"\u30c6\u30b9\u30c8\u7528 100% ed.", 151208},
};

class FixtureReports : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureReports, EqualTheCommittedFile) {
  const FixtureCase& c = GetParam();
  const auto expected = harness::readFileBytes(fixturePath(c.fixture));
  ASSERT_TRUE(expected.has_value()) << "no fixture " << harness::toUtf8(fixturePath(c.fixture));
  ProgramCopy program(L"fixture");
  ASSERT_TRUE(program.ready());
  EngineScript script;
  script.version = c.version;
  // The engine's answers are converted to code page 932 bytes, the code page the run uses.
  script.reportText = harness::toCodePage(c.text, 932);
  script.comment = harness::toCodePage(c.comment, 932);
  ASSERT_TRUE(program.setScript(script));
  // Only the folder is made; no media file is written into it.
  const std::wstring mediaFolder = program / c.mediaFolder;
  ASSERT_TRUE(harness::makeFolder(mediaFolder));

  // The path is quoted so it stays one argument; the run is under code page 932.
  ASSERT_TRUE(cleanRun(program.run(L"-i \"" + mediaFolder + c.mediaName + L"\"", 932)));
  // With no -ofolder the report is expected in the media file's own folder.
  const auto report = harness::readFileBytes(mediaFolder + L"quorrinreport.txt");
  ASSERT_TRUE(report.has_value()) << "no report beside the media file";
  // Both sides go through escaped() so that any difference is shown in the same form.
  EXPECT_EQ(escaped(*report), escaped(*expected));
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Report, FixtureReports, testing::ValuesIn(kFixtureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report
