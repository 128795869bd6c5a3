// Saving the report when it cannot be saved: each reason the file cannot be
// created, devices in place of a file, runs that stop before the report, and
// replacing an existing one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Environment.h"
#include "ExpectedText.h"
#include "ProgramCopy.h"
#include "RunChecks.h"
#include "Text.h"
#include "vcl/UniqueHandle.h"

namespace report {
namespace {

const std::string kEarlierReport = "earlier.mp4\r\nearlier analysis\r\n\r\nquorrin DLL 000001 Unicode \r\n";
const std::string kNewReport = "clip.mp4\r\nnew\r\n\r\nquorrin DLL 000042 Unicode \r\n";

EngineScript newReportScript() {
  EngineScript script;
  script.reportText = "new\r\n";
  return script;
}

// How an earlier report stands in the way of the new one.
enum class Earlier { None, Plain, ReadOnly, Hidden, System, HeldOpen };

// An earlier report at path, with its attribute set or held open without
// sharing by this process, until release() or the end of the scope.
class EarlierReport {
 public:
  EarlierReport(const std::wstring& path, Earlier kind) : path_(path) {
    if (kind == Earlier::None) return;
    written_ = harness::writeFileBytes(path, kEarlierReport);
    switch (kind) {
      case Earlier::ReadOnly: written_ = written_ && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); break;
      case Earlier::Hidden: written_ = written_ && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN); break;
      case Earlier::System: written_ = written_ && SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_SYSTEM); break;
      case Earlier::HeldOpen:
        held_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        written_ = written_ && static_cast<bool>(held_);
        break;
      default: break;
    }
    attributes_ = GetFileAttributesW(path.c_str());
  }
  ~EarlierReport() { makeRemovable(path_); }
  EarlierReport(const EarlierReport&) = delete;
  EarlierReport& operator=(const EarlierReport&) = delete;

  bool ready(Earlier kind) const { return kind == Earlier::None || written_; }
  void release() { held_.reset(); }
  // The attributes it had when it was put in place.
  DWORD attributes() const { return attributes_; }

 private:
  std::wstring path_;
  bool written_ = false;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  vcl::UniqueFile held_;
};

// The error with which CreateFileW, creating path anew with the access and
// sharing a report is saved with, fails; 0 when it does not fail.
DWORD createFailure(const std::wstring& path) {
  vcl::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  file.reset();
  DeleteFileW(path.c_str());
  return 0;
}

// --- The file cannot be created ---------------------------------------------

struct CreateCase {
  const char* name;
  std::wstring arguments;  // "{dir}" for the program's folder
  std::wstring workSub;    // the child's current folder under {dir}; made first
  std::wstring target;     // OutputPath under {dir}, as the message names it
  Earlier earlier;
  DWORD code;  // the system error; 0: what creating the target fails with
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

// A name that makes the join longer than 259 characters under any scratch
// folder; its blanks let the box wrap the message so the box fits the screen.
std::wstring longName() {
  std::wstring name;
  while (name.size() < 250) name += L"long name ";
  return name + L"end";
}
const std::wstring kLongName = longName();

const CreateCase kCreateCases[] = {
    {"MissingFolder", L"-i {dir}clip.mp4 -ofolder {dir}missing", L"", L"missing\\quorrinreport.txt", Earlier::None, 0},
    {"MissingFolderOfName", L"-i {dir}clip.mp4 -ofilename sub\\report.txt", L"", L"sub\\report.txt", Earlier::None,
     0},
    {"InvalidNameQuestionMark", L"-i {dir}clip.mp4 -ofilename a?b.txt", L"", L"a?b.txt", Earlier::None, 0},
    {"InvalidNameBar", L"-i {dir}clip.mp4 -ofilename a|b.txt", L"", L"a|b.txt", Earlier::None, 0},
    {"InvalidNameAngle", L"-i {dir}clip.mp4 -ofilename a<b>.txt", L"", L"a<b>.txt", Earlier::None, 0},
    {"TooLongJoin", L"-i {dir}clip.mp4 -ofilename \"" + kLongName + L"\"", L"", kLongName, Earlier::None,
     ERROR_FILENAME_EXCED_RANGE},
    {"EmptyNameNamesTheFolder", L"-i {dir}clip.mp4 -ofilename", L"", L"", Earlier::None, 0},
    {"ReadOnly", L"-i {dir}clip.mp4", L"", L"quorrinreport.txt", Earlier::ReadOnly, ERROR_ACCESS_DENIED},
    {"Hidden", L"-i {dir}clip.mp4", L"", L"quorrinreport.txt", Earlier::Hidden, ERROR_ACCESS_DENIED},
    {"System", L"-i {dir}clip.mp4", L"", L"quorrinreport.txt", Earlier::System, ERROR_ACCESS_DENIED},
    {"HeldOpenWithoutSharing", L"-i {dir}clip.mp4", L"", L"quorrinreport.txt", Earlier::HeldOpen, 0},
    // A relative path is named in the message against the current folder.
    {"RelativePathMadeAbsolute", L"-i clip.mp4 -ofilename a?b.txt", L"work\\", L"work\\a?b.txt", Earlier::None, 0},
};

class CreateFailures : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateFailures, RaiseEFCreateErrorAndLeaveTheFolderAsItWas) {
  const CreateCase& c = GetParam();
  ProgramCopy program(L"create");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  const std::wstring workDir = program / c.workSub;
  ASSERT_TRUE(harness::makeFolder(workDir));
  const std::wstring target = program / c.target;
  EarlierReport earlier(target, c.earlier);
  ASSERT_TRUE(earlier.ready(c.earlier));
  const DWORD code = c.code != 0 ? c.code : createFailure(target);
  ASSERT_NE(code, 0u) << "creating " << harness::toUtf8(target) << " does not fail here";
  const std::vector<std::wstring> before = folderEntries(program.folder());
  const std::vector<std::wstring> workBefore = folderEntries(workDir);

  harness::RunResult run = program.run(c.arguments, 932, workDir);
  earlier.release();

  EXPECT_TRUE(exceptionBox(run, exceptionBoxText(createErrorMessage(target, code))));
  EXPECT_EQ(folderEntries(program.folder()), before) << "a file was left or a folder made";
  EXPECT_EQ(folderEntries(workDir), workBefore);
  if (c.earlier != Earlier::None) {
    EXPECT_EQ(harness::readFileBytes(target), kEarlierReport);
    EXPECT_EQ(GetFileAttributesW(target.c_str()), earlier.attributes());
  }
}

INSTANTIATE_TEST_SUITE_P(Report, CreateFailures, testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Reports written to a device -----------------------------------------------

struct DeviceCase {
  const char* name;
  const wchar_t* arguments;
  const wchar_t* device;  // the device the report path names
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

const DeviceCase kDeviceCases[] = {
    {"Nul", L"-i {dir}clip.mp4 -ofilename NUL", L"\\\\.\\NUL"},
    {"NulWithExtension", L"-i {dir}clip.mp4 -ofilename nul.txt", L"\\\\.\\NUL"},
    {"NulInDeviceFolder", L"-i {dir}clip.mp4 -ofolder \\\\.\\ -ofilename NUL", L"\\\\.\\NUL"},
    {"Aux", L"-i {dir}clip.mp4 -ofilename AUX", L"\\\\.\\AUX"},
    {"Com1", L"-i {dir}clip.mp4 -ofilename COM1", L"\\\\.\\COM1"},
    {"Lpt1", L"-i {dir}clip.mp4 -ofilename LPT1", L"\\\\.\\LPT1"},
};

class Devices : public testing::TestWithParam<DeviceCase> {};

// A batch file that names the null device discards the report: the run goes
// through as for a file. A device this machine lacks cannot be created, as a
// missing folder cannot.
TEST_P(Devices, TakeTheReportStraight) {
  const DeviceCase& c = GetParam();
  ProgramCopy program(L"device");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  vcl::UniqueFile probe(CreateFileW(c.device, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  const DWORD missing = probe ? 0 : GetLastError();
  probe.reset();
  const std::vector<std::wstring> before = folderEntries(program.folder());

  harness::RunResult run = program.run(c.arguments);

  if (missing != 0) {
    EXPECT_TRUE(exceptionBox(run, exceptionBoxText(createErrorMessage(c.device, missing))));
  } else {
    EXPECT_TRUE(cleanRun(run));
    const std::string log = harness::readFileBytes(program / L"qrnlog.txt").value_or("");
    EXPECT_NE(log.find("\nInitFree\n"), std::string::npos) << log;
  }
  EXPECT_EQ(folderEntries(program.folder()), before) << "a file was left";
}

INSTANTIATE_TEST_SUITE_P(Report, Devices, testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Runs that stop before the report -----------------------------------------

struct StopCase {
  const char* name;
  const wchar_t* variant;
  int32_t firstUnicode;
  const char* faultCall;  // empty: no fault
  size_t overrun;         // bytes the engine writes past the text buffer
  const wchar_t* text;    // the message box's text, or a part of the exception box's
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStopCases[] = {
    {"FirstUnicodeZero", L"complete", 0, "", 0, L"ANSI版DLLは使えません(=0)"},
    {"FirstUnicodeTwo", L"complete", 2, "", 0, L"ANSI版DLLは使えません(=0)"},
    {"NoUnicode", L"no-unicode", 1, "", 0, L"ANSI版DLLは使えません(DLL)"},
    {"NoGetDllVersion", L"no-getdllversion", 1, "", 0, L"DLL中の関数のアドレスが取れません"},
    {"NoInitFree", L"no-initfree", 1, "", 0, L"DLL中の関数のアドレスが取れません"},
    {"FaultInReFormFull", L"complete", 1, "ReFormFull", 0, L"'qrn.dll'"},
    {"FaultInGetDllComment", L"complete", 1, "GetDllComment", 0, L"'qrn.dll'"},
    // The text buffer ends at a no-access page: the first byte past it faults.
    {"TextOverrunByOneByte", L"complete", 1, "", 1, L"'qrn.dll'"},
    {"TextOverrunBy4KiB", L"complete", 1, "", 4096, L"'qrn.dll'"},
};

class StoppedRuns : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedRuns, LeaveTheEarlierReportUntouched) {
  const StopCase& c = GetParam();
  ProgramCopy program(L"stop", c.variant);
  ASSERT_TRUE(program.ready());
  EngineScript script = newReportScript();
  script.firstUnicode = c.firstUnicode;
  script.faultCall = c.faultCall;
  script.overrun = c.overrun;
  ASSERT_TRUE(program.setScript(script));
  const std::wstring target = program / L"quorrinreport.txt";
  ASSERT_TRUE(harness::writeFileBytes(target, kEarlierReport));
  const std::vector<std::wstring> before = folderEntries(program.folder());

  harness::RunResult run = program.run(L"-i {dir}clip.mp4");

  if (*c.faultCall || c.overrun > 0) {
    EXPECT_TRUE(exceptionBoxHolding(run, c.text));
  } else {
    EXPECT_TRUE(messageBox(run, c.text));
  }
  EXPECT_EQ(harness::readFileBytes(target), kEarlierReport);
  EXPECT_EQ(folderEntries(program.folder()), before);
}

INSTANTIATE_TEST_SUITE_P(Report, StoppedRuns, testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Replacing a report -------------------------------------------------------

struct ReplaceCase {
  const char* name;
  std::string earlier;  // empty: no earlier report
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

const ReplaceCase kReplaceCases[] = {
    {"NoEarlierReport", ""},
    {"LongerEarlierReport", std::string(5000, 'o') + "\r\n"},
    {"ShorterEarlierReport", "x\r\n"},
};

class Replacing : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacing, LeavesOnlyTheNewReport) {
  const ReplaceCase& c = GetParam();
  ProgramCopy program(L"replace");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  const std::wstring target = program / L"quorrinreport.txt";
  if (!c.earlier.empty()) {
    ASSERT_TRUE(harness::writeFileBytes(target, c.earlier));
  }
  std::vector<std::wstring> expectedEntries = folderEntries(program.folder());
  if (c.earlier.empty()) {
    expectedEntries.push_back(L"quorrinreport.txt");
    std::sort(expectedEntries.begin(), expectedEntries.end());
  }

  EXPECT_TRUE(cleanRun(program.run(L"-i {dir}clip.mp4")));
  EXPECT_EQ(harness::readFileBytes(target), kNewReport);
  EXPECT_EQ(folderEntries(program.folder()), expectedEntries) << "a temporary file was left";
  EXPECT_EQ(GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
}

INSTANTIATE_TEST_SUITE_P(Report, Replacing, testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A report behind a link. Wine on Linux makes hard links (CreateHardLinkW)
// but no symbolic link (CreateSymbolicLinkW reports success and makes
// nothing): the dangling link comes from links.sh, run before the test, which
// names its folder in QB_LINK_FOLDER.
TEST(LinkedReports, ADanglingLinkIsReplacedAndNothingIsCreatedWhereItPoints) {
  const std::wstring folder = harness::environmentVariable(L"QB_LINK_FOLDER");
  if (folder.empty()) GTEST_SKIP() << "no dangling link made (links.sh), and Wine cannot make one";
  const std::wstring link = folder + L"dangling.txt", pointedTo = folder + L"target.txt";
  ASSERT_FALSE(harness::pathExists(pointedTo));
  ProgramCopy program(L"link");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));

  EXPECT_TRUE(cleanRun(program.run(L"-i {dir}clip.mp4 -ofolder " + folder + L" -ofilename dangling.txt")));
  EXPECT_EQ(harness::readFileBytes(link), kNewReport);
  EXPECT_FALSE(harness::pathExists(pointedTo)) << "a file was created where the link points";
  EXPECT_EQ(folderEntries(folder), std::vector<std::wstring>{L"dangling.txt"});
}

// ReplaceFileW keeps the report's ACL, owner, creation time and streams; it
// too puts the new file in by a rename, so the other name of a hard-linked
// report keeps the earlier report whole (Wine shows this; Windows documents
// the rename). Neither name may end up partly written or empty.
TEST(LinkedReports, AHardLinkedReportIsReplacedWholeAndItsOtherNameKeepsAWholeReport) {
  ProgramCopy program(L"hardlink");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  const std::wstring target = program / L"quorrinreport.txt", other = program / L"other-name.txt";
  ASSERT_TRUE(harness::writeFileBytes(target, kEarlierReport));
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
  const std::vector<std::wstring> before = folderEntries(program.folder());

  EXPECT_TRUE(cleanRun(program.run(L"-i {dir}clip.mp4")));
  EXPECT_EQ(harness::readFileBytes(target), kNewReport);
  const std::string kept = harness::readFileBytes(other).value_or("");
  EXPECT_TRUE(kept == kEarlierReport || kept == kNewReport) << escaped(kept);
  EXPECT_EQ(folderEntries(program.folder()), before) << "a temporary or backup file was left";
}

// A name with a stream part (report.txt:notes) is written straight, as no
// temporary file could ever be renamed to a stream. Where the file system
// has no streams the name cannot be created: the message, and nothing left.
// (Wine has no streams and takes the colon as part of a file's name.)
TEST(StreamName, IsWrittenStraightOrRefusedLeavingNothing) {
  ProgramCopy program(L"stream");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  const std::wstring stream = program / L"report.txt:notes";
  const DWORD refused = createFailure(program / L"probe.txt:notes");
  DeleteFileW((program / L"probe.txt").c_str());
  const std::vector<std::wstring> before = folderEntries(program.folder());

  harness::RunResult run = program.run(L"-i {dir}clip.mp4 -ofilename report.txt:notes");

  if (refused != 0) {
    EXPECT_TRUE(exceptionBox(run, exceptionBoxText(createErrorMessage(stream, refused))));
    EXPECT_EQ(folderEntries(program.folder()), before) << "a file was left";
    return;
  }
  EXPECT_TRUE(cleanRun(run));
  EXPECT_EQ(harness::readFileBytes(stream), kNewReport);
  for (const std::wstring& name : folderEntries(program.folder()))
    EXPECT_EQ(name.find(L"~qrb"), std::wstring::npos) << "a temporary file was left";
}

// Paths up to the 259 characters of OutputPath are saved, whether the folder
// or the name takes up the length.
struct LongPathCase {
  const char* name;
  size_t folderLength;  // characters of the report folder with its backslash; 0: the scratch folder
  size_t nameLength;    // 0: whatever makes the join 259 characters
};

void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

const LongPathCase kLongPathCases[] = {
    {"LongName", 0, 0},
    {"LongFolderShortName", 251, 5},
    {"LongFolderLongestJoin", 251, 0},
    {"LongestFolder", 254, 5},
};

class LongPaths : public testing::TestWithParam<LongPathCase> {};

TEST_P(LongPaths, UpTo259CharactersAreWritten) {
  const LongPathCase& c = GetParam();
  ProgramCopy program(L"longest");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  std::wstring folder = program.folder();
  if (c.folderLength > 0) {
    ASSERT_GT(c.folderLength, folder.size() + 1);
    folder += std::wstring(c.folderLength - folder.size() - 1, L'f') + L"\\";
    // Beyond 248 characters only the long-path form creates a folder.
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
  }
  // OutputPath holds 259 characters and its terminator.
  const size_t nameLength = c.nameLength > 0 ? c.nameLength : 259 - folder.size();
  const std::wstring name = std::wstring(nameLength - 4, L'n') + L".txt";

  const std::wstring longForm = L"\\\\?\\" + folder;
  std::vector<std::wstring> expectedEntries = folderEntries(longForm);
  expectedEntries.push_back(name);
  std::sort(expectedEntries.begin(), expectedEntries.end());

  harness::RunResult run = program.run(L"-i {dir}clip.mp4 -ofolder " + folder + L" -ofilename " + name);
  EXPECT_TRUE(cleanRun(run));
  EXPECT_EQ(harness::readFileBytes(longForm + name), kNewReport);
  EXPECT_EQ(folderEntries(longForm), expectedEntries) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Report, LongPaths, testing::ValuesIn(kLongPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The report's folder from a media path without one ------------------------

struct CurrentFolderCase {
  const char* name;
  const wchar_t* arguments;
  const wchar_t* report;  // under the current folder {dir}work\ .
  std::string output;     // standard output as printf formats it: bare line feeds
};

void PrintTo(const CurrentFolderCase& c, std::ostream* os) { *os << c.name; }

const CurrentFolderCase kCurrentFolderCases[] = {
    {"NameOnly", L"-i clip.mp4", L"quorrinreport.txt", "len=0\n"},
    {"NoMediaPath", L"-ofilenamefix", L"quorrinreport.txt", "len=0\n"},
    {"EmptyFolderOption", L"-i clip.mp4 -ofolder", L"quorrinreport.txt", "len=0\n"},
    // "パス修正" in code page 932.
    {"RelativeFolder", L"-i media\\clip.mp4", L"media\\quorrinreport.txt",
     "len=6\nTrimLastSlash: \x83\x70\x83\x58\x8f\x43\x90\xb3 media\n"},
};

class CurrentFolder : public testing::TestWithParam<CurrentFolderCase> {};

TEST_P(CurrentFolder, ReceivesTheReport) {
  const CurrentFolderCase& c = GetParam();
  ProgramCopy program(L"current");
  ASSERT_TRUE(program.ready());
  ASSERT_TRUE(program.setScript(newReportScript()));
  const std::wstring work = program / L"work\\";
  ASSERT_TRUE(harness::makeFolder(work));
  ASSERT_TRUE(harness::makeFolder(work + L"media"));

  harness::RunResult run = program.run(c.arguments, 932, work);
  ASSERT_TRUE(cleanRun(run));
  EXPECT_EQ(escaped(run.stdoutBytes), escaped(c.output));
  const std::string name = std::wstring(c.arguments).find(L"clip.mp4") != std::wstring::npos ? "clip.mp4" : "";
  EXPECT_EQ(harness::readFileBytes(work + c.report), name + "\r\nnew\r\n\r\nquorrin DLL 000042 Unicode \r\n");
  EXPECT_FALSE(harness::pathExists(L"C:\\quorrinreport.txt")) << "written to the drive's root";
}

INSTANTIATE_TEST_SUITE_P(Report, CurrentFolder, testing::ValuesIn(kCurrentFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report
