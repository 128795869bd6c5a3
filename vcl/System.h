// System: process-wide state of the run time. Declares:
//   ExitCode          the code WinMain returns for the process
//   kExitCodeFailed   the code of a run that ended in an error shown to the user
#pragma once

namespace vcl {

// The process's exit code; 0 unless an error ended the job.
extern int ExitCode;
// A job that ended in an error box (a refused argument, an engine that fails
// its checks, an exception) exits with this, so batch files can tell it from
// a finished one.
constexpr int kExitCodeFailed = 2;

}  // namespace vcl
