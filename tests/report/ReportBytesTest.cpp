// The report's exact bytes under the ANSI code pages 932, 1252 and 65001:
// line breaks, the version line, the media name, bounded engine texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "ExpectedText.h"
#include "ProgramCopy.h"
#include "RunChecks.h"
#include "Text.h"

namespace report {
namespace {

// Version and media name cases run under these two; line breaks run under all three.
const UINT kAnsiCodePages[] = {932, 1252};
const UINT kAllCodePages[] = {932, 1252, kUtf8CodePage};
// With no -ofolder the report lands beside sample.mp4 in the copy's folder, and its first line is
// "sample.mp4".
constexpr wchar_t kSampleArguments[] = L"-i {dir}sample.mp4";
// The size of the engine's comment field; a comment this long leaves no terminator.
constexpr size_t kEngineCommentSize = 16024;
// "quorrin DLL 000042 Unicode " leaves this much of the 2,047 bytes before
// the terminator for the comment.
constexpr size_t kCommentRoom = 2047 - 27;

// For example repeated("line\r\n", 170) gives 1,020 bytes.
std::string repeated(const std::string& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// "<case>_cp<code page>" for a case run under one code page.
template <typename Case>
std::string caseName(const testing::TestParamInfo<std::tuple<Case, UINT>>& info) {
  // For example "CrLf_cp65001".
  return std::string(std::get<0>(info.param).name) + "_cp" + std::to_string(std::get<1>(info.param));
}

// Runs and checks one report; the expected bytes come without the BOM, which
// is added for code page 65001.
void expectReport(const EngineScript& script, const std::wstring& arguments, UINT codePage,
                  const std::string& expected) {
  // Code page 65001 cases are skipped where the UTF-8 locale does not take effect.
  if (!codePageAvailable(codePage)) GTEST_SKIP() << "Wine gives no child the ANSI code page " << codePage;
  // A comment longer than the scripted engine can hold is skipped rather than failed, since the
  // engine would cut it first.
  if (script.comment.size() > engineCommentCapacity())
    GTEST_SKIP() << "the scripted engine writes at most " << engineCommentCapacity() << " comment bytes";
  ReportRun result = runForReport(script, arguments, codePage);
  ASSERT_TRUE(cleanRun(result.run));
  ASSERT_TRUE(result.report.has_value()) << "no report";
  // Only code page 65001 reports start with the UTF-8 byte order mark EF BB BF.
  const std::string want = codePage == kUtf8CodePage ? "\xEF\xBB\xBF" + expected : expected;
  EXPECT_EQ(escaped(*result.report), escaped(want));
}

// --- Line breaks of the analysis text -------------------------------------

struct BreakCase {
  const char* name;
  std::string text;   // ReportText
  std::string lines;  // the analysis lines in the file
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// Each CR, LF or CRLF ends one line, and LF followed by CR counts as two breaks; a last line
// without a break gets CR LF, a break at the end adds no empty line, and empty text gives no
// lines. "one\r\r\ntwo" is a CR and then a CRLF, so two breaks and one empty line.
const BreakCase kBreakCases[] = {
    {"CrLf", "one\r\ntwo", "one\r\ntwo\r\n"},
    {"LoneCr", "one\rtwo", "one\r\ntwo\r\n"},
    {"LoneLf", "one\ntwo", "one\r\ntwo\r\n"},
    {"LfCrEndsTwoLines", "one\n\rtwo", "one\r\n\r\ntwo\r\n"},
    {"CrCrLf", "one\r\r\ntwo", "one\r\n\r\ntwo\r\n"},
    {"Mixed", "a\r\nb\rc\nd\n\re\r", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
    {"Empty", "", ""},
    {"EndsInOneBreak", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
    {"EndsInTwoBreaks", "one\r\ntwo\r\n\r\n", "one\r\ntwo\r\n\r\n"},
    {"EndsInLfCr", "one\n\r", "one\r\n\r\n"},
    {"SingleCrLf", "\r\n", "\r\n"},
    {"SingleLf", "\n", "\r\n"},
    {"LeadingBreak", "\r\ntwo", "\r\ntwo\r\n"},
    {"TabsAndControlsStay", "a\tb\x01" "c\x1a", "a\tb\x01" "c\x1a\r\n"},
    // All 1,024 bytes (170 × 6 + 4) used and no terminator: read up to the
    // buffer's end.
    {"FullBufferWithoutZero", repeated("line\r\n", 170) + "line", repeated("line\r\n", 171)},
};

class LineBreaks : public testing::TestWithParam<std::tuple<BreakCase, UINT>> {};

// The default script answers version 42 and Unicode, so the version line is always "quorrin DLL
// 000042 Unicode ".
TEST_P(LineBreaks, EveryLineEndsInCrLf) {
  const auto& [c, codePage] = GetParam();
  EngineScript script;
  script.reportText = c.text;
  expectReport(script, kSampleArguments, codePage,
               reportBytes("sample.mp4", c.lines, "quorrin DLL 000042 Unicode "));
}

// Every break case runs under each of the three code pages.
INSTANTIATE_TEST_SUITE_P(Report, LineBreaks,
                         testing::Combine(testing::ValuesIn(kBreakCases), testing::ValuesIn(kAllCodePages)),
                         caseName<BreakCase>);

// --- The version line -------------------------------------------------------

struct VersionCase {
  const char* name;
  int32_t version;
  int32_t secondUnicode;
  std::string comment;
  std::string line;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

// Versions are padded to six digits with the sign outside the padding ("-000005"); the second
// Unicode answer gives "Unicode" only when it is 1. The comment is copied raw, percent signs
// included, and cut to 2,020 bytes; a seven-digit version takes one byte more, leaving 2,019.
const VersionCase kVersionCases[] = {
    {"Zero", 0, 1, "", "quorrin DLL 000000 Unicode "},
    {"FortyTwo", 42, 1, "", "quorrin DLL 000042 Unicode "},
    {"SixDigits", 151208, 1, "", "quorrin DLL 151208 Unicode "},
    {"SevenDigits", 1234567, 1, "", "quorrin DLL 1234567 Unicode "},
    {"Negative", -5, 1, "", "quorrin DLL -000005 Unicode "},
    {"Smallest", INT32_MIN, 1, "", "quorrin DLL -2147483648 Unicode "},
    {"SecondAnswerZero", 42, 0, "", "quorrin DLL 000042 ANSI "},
    {"SecondAnswerTwo", 42, 2, "", "quorrin DLL 000042 ANSI "},
    {"Comment", 42, 1, "test engine", "quorrin DLL 000042 Unicode test engine"},
    {"PercentSigns", 42, 1, "100% %s %d %n %%", "quorrin DLL 000042 Unicode 100% %s %d %n %%"},
    {"BareLineFeed", 42, 1, "a\nb", "quorrin DLL 000042 Unicode a\nb"},
    {"BareCarriageReturn", 42, 1, "a\rb", "quorrin DLL 000042 Unicode a\rb"},
    {"TrailingBlanks", 42, 1, "end  ", "quorrin DLL 000042 Unicode end  "},
    {"CommentFillsLine", 42, 1, std::string(kCommentRoom, 'c'),
     "quorrin DLL 000042 Unicode " + std::string(kCommentRoom, 'c')},
    {"CommentOneTooLongIsCut", 42, 1, std::string(kCommentRoom + 1, 'c'),
     "quorrin DLL 000042 Unicode " + std::string(kCommentRoom, 'c')},
    {"LongCommentIsCut", 42, 1, std::string(3000, 'c'), "quorrin DLL 000042 Unicode " + std::string(kCommentRoom, 'c')},
    // The whole comment field and no terminator: read up to the field's end.
    {"FullFieldWithoutZeroIsCut", 42, 1, std::string(kEngineCommentSize, 'c'),
     "quorrin DLL 000042 Unicode " + std::string(kCommentRoom, 'c')},
    {"LongerVersionLeavesLessRoom", 1234567, 1, std::string(3000, 'c'),
     "quorrin DLL 1234567 Unicode " + std::string(kCommentRoom - 1, 'c')},
};

class VersionLines : public testing::TestWithParam<std::tuple<VersionCase, UINT>> {};

TEST_P(VersionLines, AreFormattedAndCopiedByteForByte) {
  const auto& [c, codePage] = GetParam();
  EngineScript script;
  script.version = c.version;
  script.secondUnicode = c.secondUnicode;
  // The analysis text is fixed so that only the version line differs between cases.
  script.reportText = "text\r\n";
  script.comment = c.comment;
  expectReport(script, kSampleArguments, codePage, reportBytes("sample.mp4", "text\r\n", c.line));
}

INSTANTIATE_TEST_SUITE_P(Report, VersionLines,
                         testing::Combine(testing::ValuesIn(kVersionCases), testing::ValuesIn(kAnsiCodePages)),
                         caseName<VersionCase>);

// --- The media file's name --------------------------------------------------

struct NameCase {
  const char* name;
  const wchar_t* arguments;  // the report goes to {dir} in every case
  std::string line;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The name is the text after the last backslash or colon; forward slashes do not separate
// ("D:/clips/sample.mp4" keeps "/clips/sample.mp4"), and a path ending in a separator, or no -i at
// all, gives an empty first line. -ofolder {dir} puts every report in the copy's folder.
const NameCase kNameCases[] = {
    {"Backslash", L"-i D:\\clips\\sample.mp4 -ofolder {dir}", "sample.mp4"},
    {"DriveRelative", L"-i C:sample.mp4 -ofolder {dir}", "sample.mp4"},
    {"ForwardSlashes", L"-i D:/clips/sample.mp4 -ofolder {dir}", "/clips/sample.mp4"},
    {"RelativeForwardSlash", L"-i clips/sample.mp4 -ofolder {dir}", "clips/sample.mp4"},
    {"NoSeparator", L"-i sample.mp4 -ofolder {dir}", "sample.mp4"},
    {"EmptyPath", L"-ofolder {dir}", ""},
    {"TrailingBackslash", L"-i D:\\clips\\ -ofolder {dir}", ""},
    {"TrailingColon", L"-i D: -ofolder {dir}", ""},
    {"QuotedBlanks", L"-i \"D:\\my clips\\a b.mp4\" -ofolder {dir}", "a b.mp4"},
};

class MediaNames : public testing::TestWithParam<std::tuple<NameCase, UINT>> {};

TEST_P(MediaNames, FormTheFirstLine) {
  const auto& [c, codePage] = GetParam();
  EngineScript script;
  script.reportText = "text";
  // The text has no break, so its one line gains CR LF in the report.
  expectReport(script, c.arguments, codePage, reportBytes(c.line, "text\r\n", "quorrin DLL 000042 Unicode "));
}

INSTANTIATE_TEST_SUITE_P(Report, MediaNames,
                         testing::Combine(testing::ValuesIn(kNameCases), testing::ValuesIn(kAnsiCodePages)),
                         caseName<NameCase>);

// --- Text in one code page --------------------------------------------------

struct CodePageCase {
  const char* name;
  UINT codePage;
  const wchar_t* mediaName;  // placed after -i {dir}
  std::string nameLine;
  std::string text;
  std::string lines;
  std::string comment;
  std::string commentInLine;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

// Shift-JIS pieces; 表 and ソ have a backslash as their second byte.
const std::string kSjisAnalysis = "\x89\xf0\x90\xcd";  // 解析
const std::string kSjisHyou = "\x95\x5c";             // 表
const std::string kSjisSo = "\x83\x5c";               // ソ

// Characters without a form in the code page become "?". In the cut cases, 2,019 bytes follow the
// "x": 1,009 two-byte characters take 2,018 of them, one short, because a 1,010th would be split;
// 673 three-byte UTF-8 characters take all 2,019.
const CodePageCase kCodePageCases[] = {
    {"ShiftJisText", 932, L"sample.mp4", "sample.mp4", kSjisAnalysis + "\r\n" + kSjisHyou + kSjisSo + "\n" + kSjisHyou,
     kSjisAnalysis + "\r\n" + kSjisHyou + kSjisSo + "\r\n" + kSjisHyou + "\r\n", kSjisSo, kSjisSo},
    {"JapaneseName", 932, L"\u65e5\u672c\u8a9e.mp4", "\x93\xfa\x96\x7b\x8c\xea.mp4", "", "", "", ""},
    {"NameOutside932", 932, L"a\u0100\u0e01.mp4", "a??.mp4", "", "", "", ""},
    // A cut never splits a double-byte character: 1 + 2 × 1,009 bytes fit.
    {"CutAtCharacterBoundary", 932, L"sample.mp4", "sample.mp4", "", "", "x" + repeated(kSjisHyou, 2000),
     "x" + repeated(kSjisHyou, (kCommentRoom - 1) / 2)},
    {"Latin1Text", 1252, L"sample.mp4", "sample.mp4", "caf\xe9 \xfc\xdf\r\n\x80", "caf\xe9 \xfc\xdf\r\n\x80\r\n",
     "\xa9 \xe9", "\xa9 \xe9"},
    {"Latin1Name", 1252, L"caf\u00e9.mp4", "caf\xe9.mp4", "", "", "", ""},
    {"NameOutside1252", 1252, L"\u65e5\u672c.mp4", "??.mp4", "", "", "", ""},
    // Latin letters with marks 1252 lacks have a best fit without them.
    {"NameBestFit1252", 1252, L"\u0100d\u0101m\u0106.mp4", "AdamC.mp4", "", "", "", ""},
    {"Utf8Text", kUtf8CodePage, L"\u65e5\u672c.mp4", "\xe6\x97\xa5\xe6\x9c\xac.mp4", "\xe8\xa7\xa3\xe6\x9e\x90\n\xc3\xa9",
     "\xe8\xa7\xa3\xe6\x9e\x90\r\n\xc3\xa9\r\n", "\xe2\x82\xac", "\xe2\x82\xac"},
    {"Utf8CutAtCharacterBoundary", kUtf8CodePage, L"sample.mp4", "sample.mp4", "", "",
     "x" + repeated("\xe8\xa7\xa3", 700), "x" + repeated("\xe8\xa7\xa3", (kCommentRoom - 1) / 3)},
};

class CodePageText : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageText, KeepsItsBytes) {
  const CodePageCase& c = GetParam();
  EngineScript script;
  script.reportText = c.text;
  script.comment = c.comment;
  // The media name follows "-i {dir}" and -ofolder {dir} keeps the report in the copy's folder, so
  // nameLine is the name in the case's code page.
  expectReport(script, std::wstring(L"-i {dir}") + c.mediaName + L" -ofolder {dir}", c.codePage,
               reportBytes(c.nameLine, c.lines, "quorrin DLL 000042 Unicode " + c.commentInLine));
}

// Each case carries its own code page, so the name is built from that field rather than from a
// combined parameter.
INSTANTIATE_TEST_SUITE_P(Report, CodePageText, testing::ValuesIn(kCodePageCases), [](const auto& info) {
  return std::string(info.param.name) + "_cp" + std::to_string(info.param.codePage);
});

}  // namespace
}  // namespace report
