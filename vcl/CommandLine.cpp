#include "CommandLine.h"

#include <windows.h>

namespace vcl {

namespace {

bool isSeparator(wchar_t c) { return c >= 1 && c <= L' '; }

// Reads one argument starting at p into out and returns where it stopped.
const wchar_t* nextArgument(const wchar_t* p, std::wstring& out) {
  out.clear();
  for (;;) {
    while (isSeparator(*p)) ++p;
    // An empty pair of quotes between arguments is no argument at all.
    if (p[0] == L'"' && p[1] == L'"') {
      p += 2;
      continue;
    }
    break;
  }
  while (*p > L' ') {
    if (*p == L'"') {
      ++p;
      while (*p != L'\0' && *p != L'"') out += *p++;
      if (*p == L'"') ++p;
    } else {
      out += *p++;
    }
  }
  return p;
}

std::wstring moduleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

const std::vector<std::wstring>& processArguments() {
  static const std::vector<std::wstring> args = SplitCommandLine(GetCommandLineW());
  return args;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> args;
  if (line == nullptr) return args;
  std::wstring arg;
  const wchar_t* p = nextArgument(line, arg);  // the program as typed
  for (;;) {
    p = nextArgument(p, arg);
    if (arg.empty()) break;
    args.push_back(arg);
  }
  return args;
}

int ParamCount() { return static_cast<int>(processArguments().size()); }

std::wstring ParamStr(int n) {
  if (n == 0) return moduleFileName();
  const auto& args = processArguments();
  if (n < 0 || n > static_cast<int>(args.size())) return std::wstring();
  return args[static_cast<size_t>(n) - 1];
}

}  // namespace vcl
