// A fresh folder under the Wine C: drive holding quorrinbat.exe and one test
// engine variant, with helpers to run the program there and read the engine's
// log. Paths of the program and the engines come from the environment:
// QB_EXE (quorrinbat.exe) and QB_ENGINES (the testengines folder).
#pragma once

#include <string>
#include <vector>

#include "Files.h"
#include "Runner.h"

namespace e2e {

// The test engine's script, the log and the default report name.
extern const wchar_t kScriptName[];
extern const wchar_t kLogName[];
extern const wchar_t kReportName[];
// The caption of both boxes.
extern const wchar_t kCaption[];

class Sandbox {
 public:
  // engine: a test engine variant ("complete", "no-unicode", ...); empty: none.
  // script: the engine's script text (see tests/engines/Script.h).
  explicit Sandbox(const std::wstring& engine = L"complete", const std::string& script = {});

  // The folder, ending with a backslash.
  const std::wstring& dir() const { return folder_.path(); }
  // dir() followed by name.
  std::wstring operator/(const std::wstring& name) const { return folder_ / name; }
  // Full path of the copied quorrinbat.exe.
  std::wstring exe() const { return folder_ / L"quorrinbat.exe"; }

  // Runs the copied program with "<exe>" followed by arguments as the raw
  // command line; the current folder is dir() unless options say otherwise.
  harness::RunResult run(const std::wstring& arguments, harness::RunOptions options = {}) const;

  // The engine's log, one entry a line; empty when the engine was never loaded.
  std::vector<std::string> log() const;
  // True when the engine wrote its log, that is, it was loaded.
  bool engineLoaded() const;

 private:
  harness::ScratchFolder folder_;
};

// A file's lines (split at LF, without it); empty when the file is missing.
std::vector<std::string> readLines(const std::wstring& path);
// Path of a test engine variant's qrn.dll.
std::wstring enginePath(const std::wstring& variant);
// Path of quorrinbat.exe under test.
std::wstring programPath();
// The engine log's lines for a run that went through, in order.
std::vector<std::string> fullRunLog(const std::string& setPathFolder, const std::string& media,
                                    unsigned flags);
// Text as code page 932 bytes, as the program writes its diagnostic lines.
std::string sjis(const std::wstring& text);

}  // namespace e2e
