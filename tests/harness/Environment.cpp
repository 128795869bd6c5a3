#include "Environment.h"

#include <windows.h>

#include <map>

namespace harness {
namespace {

// Windows variable names compare without regard to case.
struct NameLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }
};
using Variables = std::map<std::wstring, std::wstring, NameLess>;

struct EnvironmentStrings {
  wchar_t* block = GetEnvironmentStringsW();
  ~EnvironmentStrings() {
    if (block) FreeEnvironmentStringsW(block);
  }
};

Variables currentVariables() {
  Variables vars;
  EnvironmentStrings env;
  for (const wchar_t* entry = env.block; entry && *entry; entry += wcslen(entry) + 1) {
    std::wstring line = entry;
    // Names of the per-drive current folders begin with '='.
    size_t eq = line.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return vars;
}

// Wine takes the ANSI code page from the Unix locale of the process; a child's
// Unix environment is built from the Windows environment it is given.
const wchar_t* localeFor(UINT codePage) {
  switch (codePage) {
    case 932: return L"ja_JP.UTF-8";
    case 1252: return L"en_US.UTF-8";
    default: return nullptr;
  }
}

}  // namespace

std::wstring buildEnvironmentBlock(const RunOptions& options) {
  Variables vars = currentVariables();
  if (const wchar_t* locale = localeFor(options.codePage)) {
    vars[L"LANG"] = locale;
    vars[L"LC_ALL"] = locale;
    vars.erase(L"LC_CTYPE");
  }
  for (const auto& [name, value] : options.environment) {
    if (value.empty()) {
      vars.erase(name);
    } else {
      vars[name] = value;
    }
  }
  std::wstring block;
  for (const auto& [name, value] : vars) {
    block += name;
    block += L'=';
    block += value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

std::wstring environmentVariable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::wstring();
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, &value[0], n);
  value.resize(written < n ? written : 0);
  return value;
}

bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace harness
