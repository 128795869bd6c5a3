/*
 * Path helpers that split at the last backslash or colon, a wrapper for the two-call
 * size-then-fill use of GetFullPathNameW, and trimming of FormatMessageW's text.
 */
#include "SysUtils.h"

#include <windows.h>

namespace vcl {

namespace {

size_t lastSeparator(const std::wstring& path) {
  // A colon counts as a separator, so "C:name.txt" splits into "C:" and "name.txt".
  return path.find_last_of(L"\\:");
}

}  // namespace

std::wstring ExtractFilePath(const std::wstring& path) {
  size_t at = lastSeparator(path);
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring ExtractFileName(const std::wstring& path) {
  size_t at = lastSeparator(path);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring ExpandFileName(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  // The second call returns the length without the terminator; a result not below the buffer size
  // means it no longer fits, and path is returned unchanged.
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  return full;
}

std::wstring SysErrorMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (n > 0 && buffer) text.assign(buffer, n);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

}  // namespace vcl
