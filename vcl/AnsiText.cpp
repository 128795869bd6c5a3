#include "AnsiText.h"

#include <windows.h>

namespace vcl {

std::string WideToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  const UINT cp = GetACP();
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring AnsiToWide(const char* text, size_t n) {
  if (n == 0) return std::wstring();
  const UINT cp = GetACP();
  int units = MultiByteToWideChar(cp, 0, text, static_cast<int>(n), nullptr, 0);
  std::wstring out(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(cp, 0, text, static_cast<int>(n), &out[0], units);
  return out;
}

}  // namespace vcl
