// quorrinbat.exe's shell, end to end: the usage box, windows, the splitting of
// the command line, the options, the report folder's diagnostic lines, refused
// over-long values and where the report goes.
#include <gtest/gtest.h>

#include <string>

#include "Expect.h"
#include "Sandbox.h"
#include "Text.h"

namespace e2e {
namespace {

using harness::RunResult;

// The exact usage text that each Usage case expects in the box; it is passed whole to
// expectMessageBox, so any change to the program's usage text must be made here too.
const wchar_t kUsage[] =
    L"quorrinbat 151208\n"
    L"解析内容をテキストファイルに出力します\n"
    L"-i ファイル名\n"
    L"-ofilenamefix 出力ファイル名をquorrinreport.txtにします(デフォルト)\n"
    L"-ofilename 出力ファイル名を 指定します\n"
    L"\n"
    L"-ofoldermedia 出力フォルダをメディアファイルがあるフォルダにします(デフォルト)\n"
    L"-ofolder x:xxxx 出力フォルダを指定します\n"
    L"\n"
    L"--- 解析オプション ---\n"
    L"MPEG2コンテナでMP2音声使用時に有効\n"
    L"-mpwg2delaymsec -mpeg2delaypts -mpeg2delaysample\n"
    L"-wavpackmetaseek WavPackのMetaシークをする\n";

// The engine's GetInfo line: what the program made of -i and the flags.
std::string requestSeen(const Sandbox& sandbox) {
  for (const std::string& line : sandbox.log()) {
    // rfind with position 0 is a prefix test for "GetInfo "; 8 is that prefix's length, so what is
    // returned is the text after it, such as "media=a.mp4 flags=0". Only the first such log line
    // counts.
    if (line.rfind("GetInfo ", 0) == 0) return line.substr(8);
  }
  // A marker that no request expectation matches, so a run that never called the engine fails with
  // a readable value rather than an empty string.
  return "(no GetInfo call)";
}

// --- The usage box -----------------------------------------------------------

struct UsageCase {
  const char* name;
  const wchar_t* arguments;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// Each case is an argument line that leaves no argument after splitting. The run must show the
// usage box, exit with 0, write nothing to standard output and never load the engine.
TEST_P(Usage, ShowsUsageBoxAndEndsWithZero) {
  Sandbox sandbox;
  RunResult run = sandbox.run(GetParam().arguments);
  expectCleanEnd(run);
  expectMessageBox(run, kUsage);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.stdoutBytes, "");
  EXPECT_FALSE(sandbox.engineLoaded());
}

// Separators include tab and the control characters 0x01 and 0x1f, not only blanks. Pairs of
// quotes yield nothing, and a lone quote after pairs is also nothing, the same rule as
// LoneQuoteAtEndIgnored below.
const UsageCase kUsageCases[] = {
    {"NoArguments", L""},
    {"OnlySeparators", L" \t\x01\x1f "},
    {"OnlyPairsOfQuotes", L"\"\" \"\"\"\""},
    {"LoneQuoteAfterPairs", L"\"\" \""},
};
INSTANTIATE_TEST_SUITE_P(Shell, Usage, testing::ValuesIn(kUsageCases), CaseName());

// --- No window of its own ----------------------------------------------------

struct ShowCase {
  const char* name;
  int showCommand;
  const wchar_t* arguments;
};

class NoWindow : public testing::TestWithParam<ShowCase> {};

// Covers both the usage path and a real run under each show command; only a clean end and exit
// code 0 are checked here.
TEST_P(NoWindow, WhateverTheShowCommand) {
  Sandbox sandbox;
  harness::RunOptions options;
  options.showCommand = GetParam().showCommand;
  RunResult run = sandbox.run(GetParam().arguments, options);
  expectCleanEnd(run);
  EXPECT_EQ(run.exitCode, 0u);
}

const ShowCase kShowCases[] = {
    {"UsageDefault", -1, L""},
    {"UsageMaximised", SW_SHOWMAXIMIZED, L""},
    {"UsageMinimised", SW_SHOWMINIMIZED, L""},
    {"RunDefault", -1, L"-i clip.mp4"},
    {"RunMaximised", SW_SHOWMAXIMIZED, L"-i clip.mp4"},
    {"RunMinimised", SW_SHOWMINIMIZED, L"-i clip.mp4"},
};
INSTANTIATE_TEST_SUITE_P(Shell, NoWindow, testing::ValuesIn(kShowCases), CaseName());

// --- Splitting and options, seen in the request the engine gets --------------

struct RequestCase {
  const char* name;
  const wchar_t* arguments;
  const char* request;  // "media=<UTF-8> flags=<n>"
};

class Request : public testing::TestWithParam<RequestCase> {};

// The request is read back from the engine's log through requestSeen, so splitting and option
// parsing are checked by what actually reached GetInfo.
TEST_P(Request, CarriesMediaPathAndFlags) {
  Sandbox sandbox;
  RunResult run = sandbox.run(GetParam().arguments);
  expectCleanEnd(run);
  EXPECT_EQ(requestSeen(sandbox), GetParam().request);
}

// Control characters below 0x20 separate like blanks. Quotes group text and are dropped even
// mid-argument, so a"b c"d.mp4 gives "ab cd.mp4", and a quoted tab stays in the value. An unclosed
// quote runs to the end of the line. A backslash before a quote stays literal: "x\" ends the value
// at x\, so the flag after it still counts (flags=8).
const RequestCase kSplitCases[] = {
    {"Blanks", L"  -i   a.mp4  ", "media=a.mp4 flags=0"},
    {"ControlCharacters", L"\t-i\x01" L"a.mp4\x1f" L"-wavpackmetaseek\x0b", "media=a.mp4 flags=8"},
    {"QuotedValueWithBlanks", L"-i \"a b.mp4\"", "media=a b.mp4 flags=0"},
    {"QuotesInTheMiddle", L"-i a\"b c\"d.mp4", "media=ab cd.mp4 flags=0"},
    {"QuotedOptionName", L"\"-i\" a.mp4", "media=a.mp4 flags=0"},
    {"PairOfQuotesBeforeArgumentSkipped", L"-i \"\" a.mp4", "media=a.mp4 flags=0"},
    {"PairOfQuotesInsideArgumentDropped", L"-i a\"\"b.mp4", "media=ab.mp4 flags=0"},
    {"QuotedTabStaysInValue", L"-i \"a\tb.mp4\"", "media=a\tb.mp4 flags=0"},
    {"LoneQuoteAtEndIgnored", L"-i a.mp4 \"", "media=a.mp4 flags=0"},
    {"LoneQuoteAsValueIsEmpty", L"-i \"", "media= flags=0"},
    {"UnclosedQuoteRunsToEnd", L"-i \"a b.mp4 -wavpackmetaseek", "media=a b.mp4 -wavpackmetaseek flags=0"},
    {"BackslashBeforeQuoteStays", L"-i \"x\\\" -wavpackmetaseek", "media=x\\ flags=8"},
    {"ArgumentsAfterEmptyEndNotCounted", L"-i a.mp4 \"\"\"", "media=a.mp4 flags=0"},
};
INSTANTIATE_TEST_SUITE_P(Split, Request, testing::ValuesIn(kSplitCases), CaseName());

// Each flag is one bit: -mpwg2delaymsec 1, -mpeg2delaypts 2, -mpeg2delaysample 4, -wavpackmetaseek
// 8. FlagsAddUp is 1 + 8 = 9 and AllFlags is 15. Repeats add nothing. Names must match exactly and
// in case. An option that takes a value consumes the next argument whatever it looks like, even
// another option's name.
const RequestCase kOptionCases[] = {
    {"NoMediaOption", L"clip.mp4", "media= flags=0"},
    {"LastMediaWins", L"-i a.mp4 -i b.mp4", "media=b.mp4 flags=0"},
    {"EmptyLastMediaWins", L"-i a.mp4 -i", "media= flags=0"},
    {"ValueSwallowsFlagName", L"-i -wavpackmetaseek", "media=-wavpackmetaseek flags=0"},
    {"ValueSwallowsOptionName", L"-i -ofolder x.mp4", "media=-ofolder flags=0"},
    {"FolderValueSwallowsMediaOption", L"-ofolder -i a.mp4", "media= flags=0"},
    {"CapitalsNotRecognised", L"-I a.mp4 -WAVPACKMETASEEK -Mpeg2delaypts", "media= flags=0"},
    {"LongerNamesNotRecognised", L"-ia.mp4 -i2 b -wavpackmetaseeks -mpeg2delay", "media= flags=0"},
    {"NoFlags", L"-i a.mp4", "media=a.mp4 flags=0"},
    {"EachFlagItsBit", L"-mpeg2delaysample -i a.mp4", "media=a.mp4 flags=4"},
    {"FlagsAddUp", L"-mpwg2delaymsec -i a.mp4 -wavpackmetaseek", "media=a.mp4 flags=9"},
    {"AllFlags", L"-wavpackmetaseek -mpeg2delaysample -mpeg2delaypts -mpwg2delaymsec", "media= flags=15"},
    {"RepeatedFlagOnce", L"-mpeg2delaypts -mpeg2delaypts -mpeg2delaypts", "media= flags=2"},
};
INSTANTIATE_TEST_SUITE_P(Options, Request, testing::ValuesIn(kOptionCases), CaseName());

// --- The report folder's diagnostic lines ------------------------------------
// Drive X: is not mapped, so runs with a root folder write no report anywhere.

struct FolderCase {
  const char* name;
  const wchar_t* arguments;
  const wchar_t* lines;  // standard output as text; written in code page 932
};

class FolderLines : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderLines, AreWrittenByteForByte) {
  Sandbox sandbox;
  RunResult run = sandbox.run(GetParam().arguments);
  expectCleanEnd(run);
  // The expected text is turned into code page 932 bytes and compared byte for byte with standard
  // output, so both the Japanese label and the backslashes must come out unchanged.
  EXPECT_EQ(run.stdoutBytes, sjis(GetParam().lines));
}

const FolderCase kFolderCases[] = {
    {"MediaFolder", L"-i D:\\media\\clip.mp4", L"len=9\nTrimLastSlash: パス修正 D:\\media\n"},
    {"MediaInDriveRoot", L"-i X:\\clip.mp4", L"len=3\nTrimLastSlash: パス修正 X:\n"},
    {"MediaWithoutFolder", L"-i clip.mp4", L"len=0\n"},
    {"NoMediaOption", L"clip.mp4", L"len=0\n"},
    {"DriveRelativeMedia", L"-i X:clip.mp4", L"len=2\n"},
    {"ForwardSlashesWithDrive", L"-i D:/media/clip.mp4", L"len=2\n"},
    {"ForwardSlashesWithoutDrive", L"-i media/clip.mp4", L"len=0\n"},
    {"RelativeMediaFolder", L"-i media\\clip.mp4", L"len=6\nTrimLastSlash: パス修正 media\n"},
    {"JapaneseMediaFolder", L"-i D:\\メディア\\clip.mp4", L"len=8\nTrimLastSlash: パス修正 D:\\メディア\n"},
    {"FolderWithoutBackslash", L"-ofolder C:\\out -i a.mp4", L"len=6\n"},
    {"FolderWithBackslash", L"-ofolder C:\\out\\ -i a.mp4", L"len=7\nTrimLastSlash: パス修正 C:\\out\n"},
    {"FolderDriveRoot", L"-ofolder X:\\", L"len=3\nTrimLastSlash: パス修正 X:\n"},
    {"FolderTwoBackslashes", L"-ofolder C:\\out\\\\", L"len=8\nTrimLastSlash: パス修正 C:\\out\\\n"},
    {"FolderForwardSlash", L"-ofolder C:/out/", L"len=7\n"},
    {"FolderSingleBackslash", L"-ofolder \\ -ofilename missing\\r.txt", L"len=1\nTrimLastSlash: パス修正 \n"},
    {"FolderLastArgument", L"-i D:\\media\\clip.mp4 -ofolder", L"len=0\n"},
    {"FolderAfterPairOfQuotes", L"-ofolder \"\" C:\\x\\ -i D:\\m\\c.mp4", L"len=5\nTrimLastSlash: パス修正 C:\\x\n"},
    {"QuotedFolderEndingInBackslash", L"-ofolder \"C:\\a b\\\"", L"len=7\nTrimLastSlash: パス修正 C:\\a b\n"},
    {"MediaOptionAfterFolderKeepsFolder", L"-ofolder C:\\o\\ -ofoldermedia -i D:\\m\\c.mp4", L"len=5\nTrimLastSlash: パス修正 C:\\o\n"},
    {"FolderAfterMediaOption", L"-ofoldermedia -ofolder C:\\o\\ -i D:\\m\\c.mp4", L"len=5\nTrimLastSlash: パス修正 C:\\o\n"},
    {"LastFolderWins", L"-ofolder C:\\a\\ -ofolder C:\\bb\\", L"len=6\nTrimLastSlash: パス修正 C:\\bb\n"},
};
INSTANTIATE_TEST_SUITE_P(Shell, FolderLines, testing::ValuesIn(kFolderCases), CaseName());

// --- Over-long values ----------------------------------------------------------

struct LengthCase {
  const char* name;
  const wchar_t* option;
  size_t length;              // characters of the value
  bool endsInBackslash;       // the value's last character is a backslash
  const wchar_t* refusal;     // the box text; null: accepted
};

// The value is c.length 'a' characters, and its last one becomes a backslash when endsInBackslash
// is set, so the length always includes that backslash.
std::wstring valueOf(const LengthCase& c) {
  std::wstring value(c.length, L'a');
  if (c.endsInBackslash) value.back() = L'\\';
  return value;
}

// Refusal texts, compared whole with the box. The -ofolder limit counts a trailing backslash.
const wchar_t kMediaTooLong[] = L"-i の値が長すぎます(最大255文字)";
const wchar_t kNameTooLong[] = L"-ofilename の値が長すぎます(最大259文字)";
const wchar_t kFolderTooLong[] = L"-ofolder の値が長すぎます(末尾の\\を含めて最大259文字)";

class Lengths : public testing::TestWithParam<LengthCase> {};

TEST_P(Lengths, AreRefusedBeyondTheirBuffers) {
  const LengthCase& c = GetParam();
  Sandbox sandbox;
  std::wstring value = valueOf(c);
  // Options other than -i get " -i a.mp4" appended so that the run has a media path; for -i, the
  // long value is itself the media path.
  std::wstring media = std::wstring(c.option) == L"-i" ? L"" : L" -i a.mp4";
  RunResult run = sandbox.run(std::wstring(c.option) + L" " + value + media);
  expectCleanEnd(run);
  // A refused value stops the run before any work: there is a box, exit code 2, no output, no
  // engine load and no report file.
  if (c.refusal) {
    expectMessageBox(run, c.refusal);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_FALSE(sandbox.engineLoaded());
    EXPECT_FALSE(harness::pathExists(sandbox / kReportName));
    return;
  }
  // When accepted, other boxes may appear, but none may carry any of the three refusal texts.
  for (const harness::Box& box : run.boxes) {
    for (const wchar_t* refusal : {kMediaTooLong, kNameTooLong, kFolderTooLong}) {
      EXPECT_NE(harness::joinedText(box), refusal);
    }
  }
  EXPECT_TRUE(sandbox.engineLoaded());
  // An accepted media path must reach the engine whole, converted to UTF-8.
  if (std::wstring(c.option) == L"-i") {
    EXPECT_EQ(requestSeen(sandbox), "media=" + harness::toUtf8(value) + " flags=0");
  }
  if (std::wstring(c.option) == L"-ofolder") {
    std::wstring lines = L"len=" + std::to_wstring(c.length) + L"\n";
    // The same lines as in FolderLines. For example, 259 characters ending in a backslash print
    // len=259, then the first 258 characters as the trimmed folder.
    if (c.endsInBackslash) lines += L"TrimLastSlash: パス修正 " + value.substr(0, c.length - 1) + L"\n";
    EXPECT_EQ(run.stdoutBytes, sjis(lines));
  }
}

// Limits: -i takes up to 255 characters and -ofilename up to 259. -ofolder takes 258 without a
// trailing backslash, or 259 when the last character is one. So 259 'a's are refused while 258
// 'a's plus a backslash are accepted.
const LengthCase kLengthCases[] = {
    {"MediaAtLimit", L"-i", 255, false, nullptr},
    {"MediaOverLimit", L"-i", 256, false, kMediaTooLong},
    {"NameAtLimit", L"-ofilename", 259, false, nullptr},
    {"NameOverLimit", L"-ofilename", 260, false, kNameTooLong},
    {"FolderAtLimitWithoutBackslash", L"-ofolder", 258, false, nullptr},
    {"FolderAtLimitWithBackslash", L"-ofolder", 259, true, nullptr},
    {"FolderOverLimitWithoutBackslash", L"-ofolder", 259, false, kFolderTooLong},
    {"FolderOverLimitWithBackslash", L"-ofolder", 260, true, kFolderTooLong},
};
INSTANTIATE_TEST_SUITE_P(Shell, Lengths, testing::ValuesIn(kLengthCases), CaseName());

// --- Where the report goes -------------------------------------------------------

struct ReportCase {
  const char* name;
  const wchar_t* arguments;  // run in a folder that holds the subfolders m and sub
  const wchar_t* report;     // the report's path relative to that folder
};

class ReportPlace : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportPlace, FollowsFolderAndNameOptions) {
  Sandbox sandbox;
  // Both subfolders must exist before the run so that the cases can point the folder or name
  // options into them.
  ASSERT_TRUE(harness::makeFolder(sandbox / L"m"));
  ASSERT_TRUE(harness::makeFolder(sandbox / L"sub"));
  RunResult run = sandbox.run(GetParam().arguments);
  expectCleanEnd(run);
  // Placing the report must show no box at all and must exit with 0.
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(harness::pathExists(sandbox / GetParam().report));
  // The report must be in exactly one place: every other candidate path is checked absent, and the
  // path is printed if one is found.
  for (const wchar_t* other : {L"quorrinreport.txt", L"m\\quorrinreport.txt", L"r.txt", L"sub\\r.txt"}) {
    if (std::wstring(other) != GetParam().report) EXPECT_FALSE(harness::pathExists(sandbox / other)) << harness::toUtf8(other);
  }
}

// The default name is quorrinreport.txt. It goes in the media's folder, or in the current folder
// when the media has no folder or -ofolder has an empty value. Of -ofilename and -ofilenamefix,
// the later one decides. A name with a folder part is placed relative to the current folder here.
const ReportCase kReportCases[] = {
    {"MediaWithoutFolderToCurrentFolder", L"-i clip.mp4", L"quorrinreport.txt"},
    {"NoMediaOptionToCurrentFolder", L"-wavpackmetaseek", L"quorrinreport.txt"},
    {"MediaFolder", L"-i m\\clip.mp4", L"m\\quorrinreport.txt"},
    {"EmptyFolderValueToCurrentFolder", L"-i m\\clip.mp4 -ofolder", L"quorrinreport.txt"},
    {"GivenFolder", L"-ofolder m -i clip.mp4", L"m\\quorrinreport.txt"},
    {"GivenName", L"-ofilename r.txt -i clip.mp4", L"r.txt"},
    {"FixedNameAfterGivenName", L"-ofilename r.txt -ofilenamefix -i clip.mp4", L"quorrinreport.txt"},
    {"GivenNameAfterFixedName", L"-ofilenamefix -ofilename r.txt -i clip.mp4", L"r.txt"},
    {"NameWithFolderPart", L"-ofilename sub\\r.txt -i clip.mp4", L"sub\\r.txt"},
};
INSTANTIATE_TEST_SUITE_P(Shell, ReportPlace, testing::ValuesIn(kReportCases), CaseName());

}  // namespace
}  // namespace e2e
