// AnsiText: conversions between UTF-16 and 8-bit text in the system's ANSI
// code page (GetACP). Declares:
//   WideToAnsi   UTF-16 to ANSI: best fit, else the code page's default character
//   AnsiToWide   ANSI to UTF-16, no flags
#pragma once

#include <string>

namespace vcl {

std::string WideToAnsi(const std::wstring& text);
// Converts the n bytes at text (none of them needs to be a terminator).
std::wstring AnsiToWide(const char* text, size_t n);

}  // namespace vcl
