/*
 * Reads the process's PATH, splits it at semicolons, keeps only the entries that start with a
 * drive letter and separator or with a double backslash (judged without surrounding quotes), and
 * writes the result back. RemoveRelativePathEntries drives the chain ProcessPath →
 * AbsolutePathEntries → PathEntries and IsAbsolutePath, and it changes the variable only when
 * something was dropped.
 */
#include "PathVariable.h"

#include <windows.h>

namespace {

const wchar_t kPathName[] = L"PATH";

std::wstring unquoted(const std::wstring& entry) {
  // A lone quote (size 1) stays as it is; "\"\"" becomes empty and so is never kept.
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') return entry.substr(1, entry.size() - 2);
  return entry;
}

}  // namespace

std::wstring ProcessPath() {
  DWORD n = GetEnvironmentVariableW(kPathName, nullptr, 0);
  std::wstring path(n, L'\0');
  // The sizing call counts the terminator, and a successful copy returns one less. A PATH that
  // changed between the two calls gives a mismatch and an empty result.
  if (n == 0 || GetEnvironmentVariableW(kPathName, &path[0], n) != n - 1) return std::wstring();
  path.resize(n - 1);
  return path;
}

bool IsAbsolutePath(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::vector<std::wstring> PathEntries(const std::wstring& path) {
  std::vector<std::wstring> entries;
  size_t start = 0;
  // Using <= yields a final empty entry after a trailing semicolon: "a;" gives "a" and "".
  while (start <= path.size()) {
    size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    entries.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::wstring AbsolutePathEntries(const std::wstring& path) {
  std::wstring kept;
  for (const std::wstring& entry : PathEntries(path)) {
    if (!IsAbsolutePath(unquoted(entry))) continue;
    if (!kept.empty()) kept += L';';
    // The entry is kept with its quotes, as written.
    kept += entry;
  }
  return kept;
}

void RemoveRelativePathEntries() {
  const std::wstring path = ProcessPath();
  const std::wstring kept = AbsolutePathEntries(path);
  if (kept == path) return;
  // A null value deletes PATH instead of leaving it set to an empty string.
  SetEnvironmentVariableW(kPathName, kept.empty() ? nullptr : kept.c_str());
}
