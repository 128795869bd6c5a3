// qbrun: runs quorrinbat.exe the way a batch file would and shows, in UTF-8,
// each box (pressing OK), standard output, the exit code and the report.
//   qbrun [--exe PATH] [--dir FOLDER] [--report PATH] [--codepage 932|1252]
//         [--show normal|max|min] [-- ARGUMENTS...]
// Everything after " -- " is passed on exactly as typed.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Files.h"
#include "Runner.h"
#include "Text.h"

namespace {

// The separator is searched for with its blanks in the raw command line, and everything after the
// first match goes to the program untouched, quotes and all, so CommandLineToArgvW never sees or
// reshapes those arguments.
constexpr wchar_t kArgumentsMark[] = L" -- ";
constexpr DWORD kTimeoutMs = 60000;

// Text is converted to UTF-8 and written as raw bytes with fwrite, so what appears is UTF-8
// whatever the console's code page is.
void print(const std::wstring& text) {
  std::string bytes = harness::toUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Prints each line of text indented, so boxes and files stand out.
void printIndented(const std::wstring& text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    // The piece after a final line feed is empty and dropped, as is empty text: "a\n" prints one
    // line and "" prints none, while "\n\n" prints two empty lines.
    if (end == text.size() && start == end) break;
    std::wstring line = text.substr(start, end - start);
    // A CR before the LF is removed so CRLF text prints as plain lines; a lone CR is not a break
    // here and stays inside its line.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    print(L"  | " + line + L"\n");
    start = end + 1;
  }
}

// Handed to the runner as options.onBox, so it is called for each box seen during runProgram.
void printBox(const harness::Box& box) {
  print(L"box: caption \"" + box.caption + L"\", icon " +
        harness::toUtf16(harness::iconName(box.icon)) + L", buttons [");
  // The separator goes before every button but the first, giving "[OK, Cancel]" for two buttons.
  for (size_t i = 0; i < box.buttons.size(); ++i) print((i ? L", " : L"") + box.buttons[i]);
  print(L"] (pressing OK)\n");
  printIndented(harness::joinedText(box));
  // Flushed so each box reaches the output at once rather than waiting in the buffer.
  std::fflush(stdout);
}

// Exit code 2 marks a bad command line; main uses 3 for a run error, a stray window or a timeout.
int usage() {
  print(L"usage: qbrun [--exe PATH] [--dir FOLDER] [--report PATH] [--codepage 932|1252]\n"
        L"             [--show normal|max|min] [-- ARGUMENTS...]\n");
  return 2;
}

}  // namespace

int main() {
  std::wstring commandLine = GetCommandLineW();
  std::wstring rawArguments;
  size_t mark = commandLine.find(kArgumentsMark);
  if (mark != std::wstring::npos) {
    rawArguments = commandLine.substr(mark + wcslen(kArgumentsMark));
    commandLine.resize(mark);
  }
  int argc = 0;
  // Only the part before the mark is split; argv[0] is qbrun itself, which is why the option loop
  // starts at 1.
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &argc);
  harness::RunOptions options;
  // By default the program is taken from qbrun's own folder.
  options.exePath = harness::ownFolder() + L"quorrinbat.exe";
  options.timeoutMs = kTimeoutMs;
  options.onBox = printBox;
  std::wstring reportPath;
  for (int i = 1; i < argc; ++i) {
    std::wstring name = argv[i];
    // A bare "--" stops the options; this catches a line ending in " --" with no blank after it,
    // which the mark search does not match.
    if (name == L"--") break;
    // Options come in name and value pairs, so a name with nothing after it is a usage error.
    if (i + 1 >= argc) return usage();
    std::wstring value = argv[++i];
    if (name == L"--exe") {
      options.exePath = harness::fromUnixPath(value);
    } else if (name == L"--dir") {
      options.workDir = harness::fromUnixPath(value);
    } else if (name == L"--report") {
      reportPath = harness::fromUnixPath(value);
    } else if (name == L"--codepage") {
      // A value that is not a number gives code page 0.
      options.codePage = static_cast<UINT>(std::wcstoul(value.c_str(), nullptr, 10));
    } else if (name == L"--show") {
      // Any value other than "max" or "min" gives a normal window.
      options.showCommand = value == L"max" ? SW_SHOWMAXIMIZED
                            : value == L"min" ? SW_SHOWMINIMIZED
                                              : SW_SHOWNORMAL;
    } else {
      return usage();
    }
  }
  LocalFree(argv);
  // The program's path is quoted as its first argument; a blank and the raw arguments follow only
  // when there are any.
  options.commandLine = L"\"" + options.exePath + L"\"" + (rawArguments.empty() ? L"" : L" ") + rawArguments;
  print(L"run: " + options.commandLine + L"\n");
  std::fflush(stdout);

  harness::RunResult result = harness::runProgram(options);
  if (!result.error.empty()) {
    print(L"error: " + result.error + L"\n");
    return 3;
  }
  // Output and report are decoded with the code page the child ran under, or with this process's
  // ANSI code page when the result gives 0.
  UINT codePage = result.codePage ? result.codePage : GetACP();
  print(L"stdout (" + std::to_wstring(result.stdoutBytes.size()) + L" bytes):\n");
  printIndented(harness::fromCodePage(result.stdoutBytes, codePage));
  for (const std::wstring& stray : result.strayWindows) print(L"FAULT: visible window " + stray + L"\n");
  if (result.timedOut) print(L"FAULT: still running after the time limit; killed\n");
  print(L"exit code: " + std::to_wstring(result.exitCode) + L"\n");
  // The report is read only when --report was given; a missing file is printed as "not written"
  // and does not change the exit code.
  if (!reportPath.empty()) {
    auto report = harness::readFileBytes(reportPath);
    if (report) {
      print(L"report " + reportPath + L" (" + std::to_wstring(report->size()) + L" bytes):\n");
      printIndented(harness::fromCodePage(*report, codePage));
    } else {
      print(L"report " + reportPath + L": not written\n");
    }
  }
  // The program's own exit code is only printed: 3 comes from a timeout or a stray window,
  // otherwise 0.
  return result.timedOut || !result.strayWindows.empty() ? 3 : 0;
}
