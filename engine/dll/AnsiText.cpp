/*
 * Converts UTF-8 text to the system's ANSI code page by way of UTF-16, measuring each pass first
 * and then filling it; characters the code page lacks become '?'.
 */
#include "AnsiText.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace qrn::dll {

std::string utf8ToAnsi(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > size_t(INT_MAX)) return std::string();
  int length = static_cast<int>(utf8.size());
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  // When a conversion yields nothing, one '?' per input byte keeps the text's length visible.
  if (units <= 0) return std::string(utf8.size(), '?');
  std::vector<wchar_t> wide(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
  UINT codePage = GetACP();
  // UTF-8 as the ANSI code page refuses a default character.
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  int bytes = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, fallback, nullptr);
  if (bytes <= 0) return std::string(utf8.size(), '?');
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), units, &out[0], bytes, fallback, nullptr);
  return out;
}

}  // namespace qrn::dll
