// The harness against boxdemo.exe, a program whose boxes and windows are known.
#include <gtest/gtest.h>

#include "Files.h"
#include "Runner.h"
#include "Text.h"

namespace {

using harness::IconKind;

// boxdemo's message text; joinedText of each box must equal it, so the box's static texts together
// must carry exactly this.
const std::wstring kDemoText = L"一行目\n二行目";

harness::RunOptions demo(const std::wstring& arguments) {
  harness::RunOptions options;
  options.exePath = harness::ownFolder() + L"boxdemo.exe";
  // The raw command line starts with the program name, so boxdemo's argv[1] is the mode and the
  // arguments follow.
  options.commandLine = L"boxdemo.exe " + arguments;
  options.timeoutMs = 60000;
  return options;
}

// name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct BoxCase {
  const char* name;
  const wchar_t* arguments;
  IconKind icon;
  DWORD exitCode;
};

class BoxKinds : public testing::TestWithParam<BoxCase> {};

// Each case runs one boxdemo mode whose third argument is the exit code expected back.
TEST_P(BoxKinds, IsReadPressedAndEnds) {
  const BoxCase& c = GetParam();
  harness::RunResult run = harness::runProgram(demo(c.arguments));
  ASSERT_TRUE(run.error.empty()) << harness::toUtf8(run.error);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.strayWindows.empty());
  EXPECT_EQ(run.exitCode, c.exitCode);
  // boxdemo converts its second argument to UTF-8 itself, so these bytes do not depend on the
  // child's ANSI code page.
  EXPECT_EQ(run.stdoutBytes, "out\xe2\x86\x92");
  // Exactly one box means the box was pressed once and not recorded again while it closed.
  ASSERT_EQ(run.boxes.size(), 1u);
  const harness::Box& box = run.boxes[0];
  EXPECT_EQ(box.className, L"#32770");
  EXPECT_EQ(box.caption, L"boxdemo");
  EXPECT_EQ(harness::joinedText(box), kDemoText) << harness::toUtf8(harness::joinedText(box));
  EXPECT_EQ(box.icon, c.icon) << harness::iconName(box.icon);
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
}

// The task dialog case expects the same dialog class, text and OK button as a message box, and no
// icon.
const BoxCase kBoxCases[] = {
    {"MessageBoxPlain", L"msgbox out\u2192 3", IconKind::None, 3},
    {"MessageBoxStop", L"stopbox out\u2192 2", IconKind::Stop, 2},
    {"MessageBoxInformation", L"infobox out\u2192 0", IconKind::Other, 0},
    {"TaskDialog", L"taskdialog out\u2192 7", IconKind::None, 7},
};
INSTANTIATE_TEST_SUITE_P(Demo, BoxKinds, testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// twoboxes shows the plain box and then the stop box, so the order of boxes follows the order they
// were shown.
TEST(Harness, RecordsBoxesInOrder) {
  harness::RunResult run = harness::runProgram(demo(L"twoboxes"));
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(run.boxes[0].icon, IconKind::None);
  EXPECT_EQ(run.boxes[1].icon, IconKind::Stop);
}

// The window closes itself after two seconds, so the run ends without a timeout, and the window is
// listed once despite many scans.
TEST(Harness, FlagsVisibleWindowThatIsNoBox) {
  harness::RunResult run = harness::runProgram(demo(L"window"));
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.strayWindows.size(), 1u);
  EXPECT_NE(run.strayWindows[0].find(L"BoxDemoWindow"), std::wstring::npos);
}

TEST(Harness, KillsAndFlagsProgramThatDoesNotEnd) {
  harness::RunOptions options = demo(L"hang");
  // Against the hang mode this limit forces the kill; exitCode is not checked because it is then
  // the kill code.
  options.timeoutMs = 2000;
  harness::RunResult run = harness::runProgram(options);
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.timedOut);
}

TEST(Harness, PassesRawCommandLine) {
  // The quoted argument keeps its space and tab inside one argument, showing the command line
  // reaches the child unchanged.
  harness::RunResult run = harness::runProgram(demo(L"quiet \"a b\tc\" 5"));
  EXPECT_EQ(run.stdoutBytes, "a b\tc");
  EXPECT_EQ(run.exitCode, 5u);
}

TEST(Harness, RunsInGivenFolder) {
  harness::ScratchFolder folder(L"selftest");
  harness::RunOptions options;
  options.exePath = harness::ownFolder() + L"acpprobe.exe";
  options.commandLine = L"acpprobe.exe";
  // The default codePage 932 makes runProgram probe first, so started being true also means the
  // probe returned 932.
  options.workDir = folder.path();
  harness::RunResult run = harness::runProgram(options);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.codePage, 932u);
}

class CodePages : public testing::TestWithParam<UINT> {};

// Wine builds a child's Unix locale from its parent's Unix environment, not
// from the Windows environment block, so only the rig's own code page can be
// had; runProgram refuses the others instead of running under the wrong one.
TEST_P(CodePages, ChildGetsTheOneAskedForOrRunIsRefused) {
  harness::RunOptions options;
  options.codePage = GetParam();
  UINT got = harness::probeCodePage(options);
  // When the probe gives the asked code page, the test passes without a second run.
  if (got == GetParam()) return;
  options.exePath = harness::ownFolder() + L"acpprobe.exe";
  options.commandLine = L"acpprobe.exe";
  // runProgram must refuse without starting anything, reporting why in error.
  harness::RunResult run = harness::runProgram(options);
  EXPECT_FALSE(run.started);
  EXPECT_FALSE(run.error.empty());
  GTEST_SKIP() << "a child of this rig gets code page " << got << ", not " << GetParam();
}
INSTANTIATE_TEST_SUITE_P(Demo, CodePages, testing::Values(932u, 1252u));

TEST(Files, WriteReadCopyAndRemove) {
  std::wstring kept;
  {
    harness::ScratchFolder folder(L"files");
    kept = folder.path();
    // The bytes include a NUL, 0xff and CR LF, so the round trip must be byte for byte with no
    // text translation.
    std::string bytes("a\0\xff\r\n", 5);
    ASSERT_TRUE(harness::writeFileBytes(folder / L"a.bin", bytes));
    ASSERT_TRUE(harness::copyFile(folder / L"a.bin", folder / L"b.bin"));
    EXPECT_EQ(harness::readFileBytes(folder / L"b.bin"), bytes);
    EXPECT_FALSE(harness::readFileBytes(folder / L"missing.bin").has_value());
  }
  // After the scope ends, the destructor has removed the folder unless QB_KEEP is set.
  if (!GetEnvironmentVariableW(L"QB_KEEP", nullptr, 0)) EXPECT_FALSE(harness::pathExists(kept));
}

TEST(Text, RoundTripsAndEncodes) {
  // UTF-8 bytes through UTF-16 and back must come out unchanged.
  EXPECT_EQ(harness::toUtf8(harness::toUtf16("\xe3\x83\x91x")), "\xe3\x83\x91x");
  EXPECT_EQ(harness::toCodePage(L"パス修正", 932), "\x83\x70\x83\x58\x8f\x43\x90\xb3");
  EXPECT_EQ(harness::fromUnixPath(L"/a/b c"), L"Z:\\a\\b c");
}

}  // namespace
