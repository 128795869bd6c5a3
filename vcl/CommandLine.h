// CommandLine: the program's arguments. Declares:
//   SplitCommandLine  the arguments after the program in a command line
//   ParamCount        how many arguments the process was given
//   ParamStr          one argument; 0 is the program's own full path
// Splitting rules: code units 1 to 32 separate arguments; before an argument,
// separators and pairs of double quotes are skipped; a double quote opens a
// group that runs to the next double quote (or the end) and may hold
// separators; quotes are dropped; there is no escape character. The list ends
// at the first empty argument, which can only arise at the end of the line.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// The arguments after the first one (the program as typed) in line.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line);
// The number of arguments after the program in GetCommandLineW.
int ParamCount();
// Argument n: 0 is GetModuleFileNameW of the main module; 1..ParamCount() the
// arguments; any other n gives the empty string.
std::wstring ParamStr(int n);

}  // namespace vcl
