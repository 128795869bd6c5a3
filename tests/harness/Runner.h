// Runs a Windows program the way a batch file would, and watches it:
// RunOptions, RunResult, runProgram.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Box.h"

namespace harness {

// How to start the program under test.
struct RunOptions {
  std::wstring exePath;      // full path of the program (lpApplicationName)
  std::wstring commandLine;  // the raw lpCommandLine, quoting and all
  std::wstring workDir;      // the child's current folder; empty: the harness's own
  int showCommand = -1;      // SW_SHOWMAXIMIZED etc. through STARTF_USESHOWWINDOW; -1: none
  UINT codePage = 932;       // the child's ANSI code page: 932 or 1252; 0: leave the environment
  std::vector<std::pair<std::wstring, std::wstring>> environment;  // extra variables, empty value removes
  DWORD timeoutMs = 60000;   // the child is killed and flagged after this long
  std::function<void(const Box&)> onBox;  // called for each box before OK is pressed; may be empty
};

// What the run showed.
struct RunResult {
  bool started = false;          // false: CreateProcess failed (see error)
  DWORD exitCode = 0;            // the process's exit code (meaningless when killed)
  std::string stdoutBytes;       // everything written to standard output, byte for byte
  std::vector<Box> boxes;        // every box, in the order it was shown
  bool timedOut = false;         // still alive after timeoutMs: killed
  std::vector<std::wstring> strayWindows;  // visible windows of the process that were no box
  UINT codePage = 0;             // the ANSI code page a child of this environment gets; 0: unchecked
  std::wstring error;            // why the run could not be done as asked; empty when fine
};

// Starts the program, presses OK on each box it shows, collects its output,
// and waits for its end or the time limit.
RunResult runProgram(const RunOptions& options);

// The ANSI code page that a child started with options' environment gets, as
// reported by acpprobe.exe beside the running executable; 0 when unknown.
UINT probeCodePage(const RunOptions& options);

}  // namespace harness
