/*
 * Sets up and runs isolated copies of quorrinbat.exe. ProgramCopy fills a scratch folder with the
 * program and every file of one test-engine variant, setScript writes the engine's script beside
 * them, and run expands "{dir}" and starts the program there with options from programOptions.
 * runForReport does all three and reads the report back. Code page 65001 is reached through a
 * UTF-8 locale in the child's environment rather than a code page setting, and codePageAvailable
 * probes once per process whether that takes effect.
 */
#include "ProgramCopy.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>

#include "vcl/UniqueHandle.h"

namespace report {
namespace {

using vcl::UniqueFind;

// A locale Wine knows whose Windows counterpart has no ANSI code page, so
// Wine gives its processes UTF-8.
constexpr wchar_t kUtf8Locale[] = L"hi_IN.UTF-8";
constexpr DWORD kRunTimeoutMs = 60000;
constexpr wchar_t kFolderMark[] = L"{dir}";

void useUtf8Locale(harness::RunOptions& options) {
  // The code page is left at 0 so that only the locale variables decide the child's code page.
  options.codePage = 0;
  options.environment = {{L"LANG", kUtf8Locale}, {L"LC_ALL", kUtf8Locale}, {L"LC_CTYPE", L""}};
}

}  // namespace

harness::RunOptions programOptions(const std::wstring& folder, const std::wstring& arguments, UINT codePage) {
  harness::RunOptions options;
  options.exePath = folder + L"quorrinbat.exe";
  // The command line starts with the bare program name, while exePath names the file to start; the
  // working folder is the copy's folder, so relative arguments resolve there.
  options.commandLine = L"quorrinbat.exe " + arguments;
  options.workDir = folder;
  options.timeoutMs = kRunTimeoutMs;
  // 932 and 1252 are passed as the code page; only 65001 goes through the locale.
  if (codePage == kUtf8CodePage) {
    useUtf8Locale(options);
  } else {
    options.codePage = codePage;
  }
  return options;
}

bool codePageAvailable(UINT codePage) {
  // Other code pages count as available here.
  if (codePage != kUtf8CodePage) return true;
  // The result is cached, so the probe run of the program from this process's own folder, with no
  // arguments, happens at most once per process.
  static std::map<UINT, bool> known;
  auto found = known.find(codePage);
  if (found != known.end()) return found->second;
  harness::RunOptions options = programOptions(harness::ownFolder(), L"", codePage);
  // Available only when the probe reports exactly 65001.
  return known[codePage] = harness::probeCodePage(options) == codePage;
}

std::wstring engineVariantFolder(const std::wstring& variant) {
  // Test engines are built beside bin/, one folder per variant.
  return harness::ownFolder() + L"..\\testengines\\" + variant + L"\\";
}

ProgramCopy::ProgramCopy(const std::wstring& tag, const std::wstring& variant) : scratch_(tag) {
  // Every early return leaves ready_ false, so callers see a failed copy through ready().
  if (folder().empty()) return;
  if (!harness::copyFile(harness::ownFolder() + L"quorrinbat.exe", scratch_ / L"quorrinbat.exe")) return;
  const std::wstring engine = engineVariantFolder(variant);
  std::vector<std::wstring> files = folderEntries(engine);
  // A variant folder without qrn.dll counts as missing.
  if (std::find(files.begin(), files.end(), L"qrn.dll") == files.end()) return;
  // The list comes from folderEntries, which leaves out the engine's log, so a log in the variant
  // folder is not copied.
  for (const std::wstring& name : files) {
    if (!harness::copyFile(engine + name, scratch_ / name)) return;
  }
  ready_ = true;
}

bool ProgramCopy::setScript(const EngineScript& script) const {
  return harness::writeFileBytes(scratch_ / kScriptFileName, scriptText(script));
}

harness::RunResult ProgramCopy::run(const std::wstring& arguments, UINT codePage, const std::wstring& workDir) const {
  std::wstring expanded = arguments;
  // The search resumes after the inserted folder, so a folder name holding "{dir}" is not expanded
  // again; with folder C:\t\, "-i {dir}a -o {dir}" becomes "-i C:\t\a -o C:\t\".
  for (size_t at = expanded.find(kFolderMark); at != std::wstring::npos; at = expanded.find(kFolderMark, at)) {
    expanded.replace(at, wcslen(kFolderMark), folder());
    at += folder().size();
  }
  harness::RunOptions options = programOptions(folder(), expanded, codePage);
  if (!workDir.empty()) options.workDir = workDir;
  return harness::runProgram(options);
}

ReportRun runForReport(const EngineScript& script, const std::wstring& arguments, UINT codePage,
                       const std::wstring& reportName) {
  ReportRun result;
  ProgramCopy program(L"report");
  // A failed copy is reported as a run error with no report, so callers checking the run fail with
  // this message.
  if (!program.ready() || !program.setScript(script)) {
    result.run.error = L"no program copy in " + program.folder();
    return result;
  }
  result.run = program.run(arguments, codePage);
  // The report is read from the copy's folder, not from the working folder.
  result.report = harness::readFileBytes(program / reportName);
  return result;
}

std::vector<std::wstring> folderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  // "*" is appended directly, so folder must end with a backslash.
  UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &data));
  if (!find) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L".." && name != kEngineLogName) names.push_back(name);
  } while (FindNextFileW(find.get(), &data));
  // Sorted so two listings of the same folder compare equal whatever order the search returned.
  std::sort(names.begin(), names.end());
  return names;
}

// The result is ignored, so a missing path changes nothing.
void makeRemovable(const std::wstring& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

}  // namespace report
