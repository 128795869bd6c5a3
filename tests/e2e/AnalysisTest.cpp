// quorrinbat.exe's analysis run against scripted test engines, end to end:
// loading the library, its checks, the calls and their arguments, and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Environment.h"
#include "Expect.h"
#include "Sandbox.h"
#include "Text.h"

namespace e2e {
namespace {

using harness::RunResult;

const wchar_t kCannotLoad[] = L"qrn.dllをロードできませんでした";
const wchar_t kNoAddress[] = L"DLL中の関数のアドレスが取れません";
const wchar_t kAnsiMissing[] = L"ANSI版DLLは使えません(DLL)";
const wchar_t kAnsiAnswer[] = L"ANSI版DLLは使えません(=0)";

// The log's lines after the load, that is the calls in order.
std::vector<std::string> callsIn(const Sandbox& sandbox) {
  std::vector<std::string> lines = sandbox.log();
  if (!lines.empty() && lines[0].rfind("attach ", 0) == 0) lines.erase(lines.begin());
  return lines;
}

// True when the engine's log holds line.
testing::AssertionResult logHolds(const Sandbox& sandbox, const std::string& line) {
  const std::vector<std::string> log = sandbox.log();
  if (std::find(log.begin(), log.end(), line) != log.end()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no line \"" << line << "\" in the engine's log";
}

// --- The library cannot be loaded -------------------------------------------

// Runs the program with another folder as the current one, as a batch file
// started elsewhere does.
RunResult runFrom(const Sandbox& program, const std::wstring& arguments, const Sandbox& current) {
  harness::RunOptions options;
  options.workDir = current.dir();
  return program.run(arguments, options);
}

void expectCannotLoad(const RunResult& run) {
  expectCleanEnd(run);
  expectMessageBox(run, kCannotLoad);
  EXPECT_EQ(run.exitCode, 1u);
}

TEST(MissingLibrary, ShowsBoxAndEndsWithOneWithoutReport) {
  Sandbox sandbox(L"");
  ASSERT_TRUE(harness::writeFileBytes(sandbox / L"clip.mp4", std::string(64, '\0')));
  RunResult run = sandbox.run(L"-i clip.mp4");
  expectCannotLoad(run);
  EXPECT_FALSE(harness::pathExists(sandbox / kReportName));
}

// The engine's own imports: found beside the engine, never in the current
// folder, where a batch file may have been started from anywhere.
std::wstring dependencyPath() {
  std::wstring path = enginePath(L"dependency");
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"qrndep.dll";
}

TEST(EngineImports, PlantedInCurrentFolderAreNotLoaded) {
  Sandbox program(L"with-dependency");
  Sandbox planted(L"");
  ASSERT_TRUE(harness::copyFile(dependencyPath(), planted / L"qrndep.dll"));
  RunResult run = runFrom(program, L"-i clip.mp4", planted);
  expectCannotLoad(run);
  EXPECT_FALSE(harness::pathExists(planted / L"qrndep-loaded.txt"));
  EXPECT_FALSE(program.engineLoaded());
}

TEST(EngineImports, BesideTheEngineAreLoaded) {
  Sandbox program(L"with-dependency", "version=42\n");
  ASSERT_TRUE(harness::copyFile(dependencyPath(), program / L"qrndep.dll"));
  Sandbox elsewhere(L"");
  RunResult run = runFrom(program, L"-i clip.mp4 -ofolder " + program.dir(), elsewhere);
  expectCleanEnd(run);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(harness::pathExists(program / kReportName));
}

TEST(MissingLibrary, PlantedLibraryInCurrentFolderIsNotLoaded) {
  Sandbox program(L"");
  Sandbox planted(L"complete");
  RunResult run = runFrom(program, L"-i clip.mp4", planted);
  expectCannotLoad(run);
  EXPECT_FALSE(planted.engineLoaded());
  EXPECT_FALSE(harness::pathExists(planted / kReportName));
}

// Runs program with PATH set to path before the harness's own PATH, from
// current as the current folder.
RunResult runWithPath(const Sandbox& program, const std::wstring& path, const Sandbox& current) {
  harness::RunOptions options;
  options.workDir = current.dir();
  options.environment = {{L"PATH", path + L";" + harness::environmentVariable(L"PATH")}};
  return program.run(L"-i clip.mp4 -ofolder " + program.dir(), options);
}

// The search for qrn.dll goes on to the absolute PATH entries, and like the
// system's own search it stops at the first qrn.dll it finds, even one that
// does not load (here: its own import missing).
struct SearchCase {
  const char* name;
  const wchar_t* besideProgram;  // engine variant beside the program; empty: none
  DWORD exitCode;
  bool pathEngineLoaded;  // the complete engine in an absolute PATH folder
};

class EngineSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(EngineSearch, StopsAtTheFirstQrnDll) {
  const SearchCase& c = GetParam();
  Sandbox program(c.besideProgram);
  Sandbox onPath(L"complete", "version=42\n");
  RunResult run = runWithPath(program, onPath.dir(), program);
  expectCleanEnd(run);
  EXPECT_EQ(run.exitCode, c.exitCode);
  if (c.exitCode == 1) expectMessageBox(run, kCannotLoad);
  EXPECT_EQ(onPath.engineLoaded(), c.pathEngineLoaded);
  EXPECT_EQ(harness::pathExists(program / kReportName), c.pathEngineLoaded);
}

const SearchCase kSearchCases[] = {
    {"NoneBesideProgramTheOneOnPathLoads", L"", 0, true},
    {"BrokenOneBesideProgramEndsTheSearch", L"with-dependency", 1, false},
};
INSTANTIATE_TEST_SUITE_P(Analysis, EngineSearch, testing::ValuesIn(kSearchCases), CaseName());

// A library the engine loads by name at run time is looked for on PATH too:
// only its absolute entries stay. (The planted copy lies in a subfolder of
// the current folder, not in it: Wine takes SetDllDirectoryW(L"") for "not
// set" and so still searches the current folder itself, which Windows does
// not.)
struct DependencyCase {
  const char* name;
  bool relativeEntry;  // PATH names the dependency's folder relative to the current one
  bool loaded;
};

class RunTimeDependency : public testing::TestWithParam<DependencyCase> {};

TEST_P(RunTimeDependency, IsFoundOnlyThroughAbsolutePathEntries) {
  const DependencyCase& c = GetParam();
  Sandbox program(L"complete", "load=qrndep.dll\n");
  Sandbox current(L"");
  ASSERT_TRUE(harness::makeFolder(current / L"deps"));
  ASSERT_TRUE(harness::copyFile(dependencyPath(), current / L"deps\\qrndep.dll"));
  expectSuccessWithoutBox(runWithPath(program, c.relativeEntry ? L"deps" : current / L"deps", current));
  EXPECT_TRUE(logHolds(program, std::string("load qrndep.dll ") + (c.loaded ? "ok" : "failed")));
  EXPECT_EQ(harness::pathExists(current / L"qrndep-loaded.txt"), c.loaded);
}

const DependencyCase kDependencyCases[] = {
    {"RelativeEntryPassedOver", true, false},
    {"AbsoluteEntryKept", false, true},
};
INSTANTIATE_TEST_SUITE_P(Analysis, RunTimeDependency, testing::ValuesIn(kDependencyCases), CaseName());

// A drive without its medium raises no system box: the program adds
// SEM_FAILCRITICALERRORS to the error mode it inherits, keeping the rest.
// (Wine does not pass a parent's error mode on to its child, so there only
// the added bit shows.)
TEST(ErrorMode, FailsCriticalErrorsAndKeepsTheInheritedBits) {
  Sandbox sandbox(L"complete", "logerrormode=1\n");
  const UINT before = SetErrorMode(SEM_NOGPFAULTERRORBOX);
  RunResult run = sandbox.run(L"-i clip.mp4");
  SetErrorMode(before);
  expectCleanEnd(run);
  const std::vector<std::string> log = sandbox.log();
  const std::string prefix = "errormode ";
  auto line = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  ASSERT_NE(line, log.end());
  const unsigned long mode = std::stoul(line->substr(prefix.size()));
  EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS) << mode;
  if (!harness::underWine()) EXPECT_TRUE(mode & SEM_NOGPFAULTERRORBOX) << mode;
}

// --- The library's checks ------------------------------------------------------

struct CheckCase {
  const char* name;
  const wchar_t* engine;
  const char* script;
  const wchar_t* message;
  std::vector<std::string> calls;  // the engine calls made before the check failed
};

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, FirstFailingCheckDecides) {
  const CheckCase& c = GetParam();
  Sandbox sandbox(c.engine, c.script);
  RunResult run = sandbox.run(L"-i clip.mp4");
  expectCleanEnd(run);
  expectMessageBox(run, c.message);
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_TRUE(sandbox.engineLoaded());
  EXPECT_EQ(callsIn(sandbox), c.calls);
  EXPECT_FALSE(harness::pathExists(sandbox / kReportName));
}

const CheckCase kCheckCases[] = {
    {"NoGetDllVersion", L"no-getdllversion", "", kNoAddress, {}},
    {"NoUnicode", L"no-unicode", "", kAnsiMissing, {}},
    {"UnicodeAnswersZero", L"complete", "unicode1=0\n", kAnsiAnswer, {"Unicode"}},
    {"UnicodeAnswersTwo", L"complete", "unicode1=2\n", kAnsiAnswer, {"Unicode"}},
    {"NoInitFree", L"no-initfree", "", kNoAddress, {"Unicode"}},
    {"NoGetDllVersionNorUnicode", L"no-getdllversion-unicode", "", kNoAddress, {}},
    {"NoGetDllCommentNorUnicode", L"no-getdllcomment-unicode", "", kAnsiMissing, {}},
    {"AnsiAnswerBeforeMissingInitFree", L"no-initfree", "unicode1=0\n", kAnsiAnswer, {"Unicode"}},
};
INSTANTIATE_TEST_SUITE_P(Analysis, Checks, testing::ValuesIn(kCheckCases), CaseName());

// --- Runs that go through --------------------------------------------------------

struct CallCase {
  const char* name;
  const wchar_t* engine;
  const wchar_t* arguments;
  const char* media;  // MediaPath as the engine sees it, UTF-8
  unsigned flags;
  const wchar_t* report;  // where the report lands, relative to the program's folder
};

class Calls : public testing::TestWithParam<CallCase> {};

TEST_P(Calls, ComeInOrderWithTheirArguments) {
  const CallCase& c = GetParam();
  Sandbox sandbox(c.engine, "version=42\ntext=6c696e650d0a\n");
  RunResult run = sandbox.run(c.arguments);
  expectCleanEnd(run);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(sandbox.log(), fullRunLog(harness::toUtf8(sandbox.dir()), c.media, c.flags));
  EXPECT_TRUE(harness::pathExists(sandbox / c.report));
}

const CallCase kCallCases[] = {
    {"FlagsNone", L"complete", L"-i clip.mp4", "clip.mp4", 0, L"quorrinreport.txt"},
    {"FlagsNine", L"complete", L"-mpwg2delaymsec -i clip.mp4 -wavpackmetaseek", "clip.mp4", 9, L"quorrinreport.txt"},
    {"FlagsAll", L"complete",
     L"-i clip.mp4 -mpwg2delaymsec -mpeg2delaypts -mpeg2delaysample -wavpackmetaseek", "clip.mp4", 15,
     L"quorrinreport.txt"},
    {"EmptyMediaPath", L"complete", L"-wavpackmetaseek", "", 8, L"quorrinreport.txt"},
    {"JapaneseMediaPath", L"complete", L"-i 映像ファイル.mp4", "映像ファイル.mp4", 0, L"quorrinreport.txt"},
    {"NoGetFileFormat", L"no-getfileformat", L"-i clip.mp4", "clip.mp4", 0, L"quorrinreport.txt"},
};
INSTANTIATE_TEST_SUITE_P(Analysis, Calls, testing::ValuesIn(kCallCases), CaseName());

// An executable in a drive root: QB_ROOT_DRIVE names a drive letter ("Q:")
// mapped to an empty folder for this test.
TEST(Calls, ProgramInDriveRootGetsThreeCharacterFolder) {
  wchar_t drive[8] = {};
  if (GetEnvironmentVariableW(L"QB_ROOT_DRIVE", drive, 8) != 2) GTEST_SKIP() << "QB_ROOT_DRIVE not set";
  const std::wstring root = std::wstring(drive) + L"\\";
  const std::wstring files[] = {L"quorrinbat.exe", L"qrn.dll", kLogName, kReportName};
  for (const std::wstring& name : files) DeleteFileW((root + name).c_str());
  ASSERT_TRUE(harness::copyFile(programPath(), root + L"quorrinbat.exe"));
  ASSERT_TRUE(harness::copyFile(enginePath(L"complete"), root + L"qrn.dll"));
  harness::RunOptions options;
  options.exePath = root + L"quorrinbat.exe";
  options.commandLine = L"\"" + options.exePath + L"\" -i clip.mp4";
  options.workDir = root;
  RunResult run = harness::runProgram(options);
  expectCleanEnd(run);
  EXPECT_EQ(readLines(root + kLogName), fullRunLog(harness::toUtf8(root), "clip.mp4", 0));
  EXPECT_EQ(harness::toUtf8(root).size(), 3u);
  for (const std::wstring& name : files) DeleteFileW((root + name).c_str());
}

// --- Faults inside the engine ---------------------------------------------------

struct FaultCase {
  const char* name;
  const char* script;
  size_t callsMade;  // calls of a full run made up to the fault, the faulting one included
  bool reportSaved;  // the fault came at unload, after the report was saved
};

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, ShowExceptionBoxAndEndWithTwo) {
  const FaultCase& c = GetParam();
  Sandbox sandbox(L"complete", c.script);
  RunResult run = sandbox.run(L"-i clip.mp4 -ofolder " + sandbox.dir());
  expectCleanEnd(run);
  ASSERT_EQ(run.boxes.size(), 1u);
  const harness::Box& box = run.boxes[0];
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_EQ(box.icon, harness::IconKind::Stop) << harness::iconName(box.icon);
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  std::wstring text = harness::joinedText(box);
  EXPECT_NE(text.find(L"qrn.dll"), std::wstring::npos) << harness::toUtf8(text);
  EXPECT_EQ(run.exitCode, 2u);
  std::vector<std::string> expected = fullRunLog(harness::toUtf8(sandbox.dir()), "clip.mp4", 0);
  expected.resize(1 + c.callsMade);
  if (c.reportSaved) expected.push_back("detach");
  EXPECT_EQ(sandbox.log(), expected);
  EXPECT_EQ(harness::pathExists(sandbox / kReportName), c.reportSaved);
}

// The loader runs the engine's DllMain and hides a fault there; the program
// still sees it, at load and at unload.
const FaultCase kFaultCases[] = {
    {"WriteInGetInfo", "fault=GetInfo\nfaultkind=write\n", 5, false},
    {"ReadInReFormFull", "fault=ReFormFull\nfaultkind=read\n", 6, false},
    {"WriteInDllMainAtLoad", "fault=attach\nfaultkind=write\n", 0, false},
    {"ReadInDllMainAtUnload", "fault=detach\nfaultkind=read\n", 9, true},
    // The process ends after the box without calling the engine again: its
    // DllMain would log "detach" at the process's end.
    {"StackOverflowInGetInfo", "fault=GetInfo\nfaultkind=stack\nlogdetach=1\n", 5, false},
};
INSTANTIATE_TEST_SUITE_P(Analysis, Faults, testing::ValuesIn(kFaultCases), CaseName());

// A fault the engine catches itself while the loader runs its DllMain is no
// fault of the run: the report is complete and no box is shown.
struct HandledCase {
  const char* name;
  const char* script;
  const char* recovered;  // the log line the engine writes after it
};

class HandledFaults : public testing::TestWithParam<HandledCase> {};

TEST_P(HandledFaults, EndWithZeroAndNoBox) {
  Sandbox sandbox(L"complete", GetParam().script);
  expectSuccessWithoutBox(sandbox.run(L"-i clip.mp4 -ofolder " + sandbox.dir()));
  EXPECT_TRUE(logHolds(sandbox, GetParam().recovered));
  EXPECT_TRUE(harness::pathExists(sandbox / kReportName));
}

const HandledCase kHandledCases[] = {
    {"InDllMainAtLoad", "fault=attach\nfaultkind=read\nfaulthandled=1\n", "recovered attach"},
    {"InDllMainAtUnload", "fault=detach\nfaultkind=read\nfaulthandled=1\n", "recovered detach"},
};
INSTANTIATE_TEST_SUITE_P(Analysis, HandledFaults, testing::ValuesIn(kHandledCases), CaseName());

}  // namespace
}  // namespace e2e
