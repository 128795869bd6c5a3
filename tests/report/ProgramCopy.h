// A fresh folder holding quorrinbat.exe and one complete test engine, and
// running the program from it: ProgramCopy, Engine variants, folder listing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "EngineScript.h"
#include "Files.h"
#include "Runner.h"

namespace report {

// The ANSI code page 65001 has no harness switch: a Wine child gets it from a
// locale whose Windows counterpart has no ANSI code page of its own.
constexpr UINT kUtf8CodePage = 65001;

// Run options for quorrinbat.exe in folder with arguments (the raw text after
// the program's name) under codePage (932, 1252 or kUtf8CodePage).
harness::RunOptions programOptions(const std::wstring& folder, const std::wstring& arguments, UINT codePage);

// True when a child started under codePage really gets it; kUtf8CodePage is
// probed, the harness checks the others on every run.
bool codePageAvailable(UINT codePage);

// quorrinbat.exe and the test engine variant's files in a new scratch folder.
class ProgramCopy {
 public:
  // variant: a folder name under testengines/ ("complete", "no-unicode"...).
  explicit ProgramCopy(const std::wstring& tag, const std::wstring& variant = kScriptedVariant);

  // The folder, ending with a backslash; empty when it could not be made.
  const std::wstring& folder() const { return scratch_.path(); }
  std::wstring operator/(const std::wstring& name) const { return scratch_ / name; }
  // False when the program or the engine could not be copied.
  bool ready() const { return ready_; }

  // Places the engine's script beside its qrn.dll.
  bool setScript(const EngineScript& script) const;

  // Runs the program with arguments (the raw text after its name, where
  // "{dir}" stands for folder()). workDir empty: the scratch folder is the
  // current folder.
  harness::RunResult run(const std::wstring& arguments, UINT codePage = 932,
                         const std::wstring& workDir = L"") const;

 private:
  harness::ScratchFolder scratch_;
  bool ready_ = false;
};

// Runs a copy of the program under codePage with script and arguments
// ("{dir}" for its folder) and reads the report at reportName in that folder.
struct ReportRun {
  harness::RunResult run;
  std::optional<std::string> report;  // nullopt: no report file
};
ReportRun runForReport(const EngineScript& script, const std::wstring& arguments, UINT codePage,
                       const std::wstring& reportName = L"quorrinreport.txt");

// Names of the files and folders directly in folder (ending with a
// backslash), sorted; "." and ".." and the engine's log left out.
std::vector<std::wstring> folderEntries(const std::wstring& folder);

// Clears read-only, hidden and system on path so that the scratch folder can
// be removed; missing files are fine.
void makeRemovable(const std::wstring& path);

}  // namespace report
