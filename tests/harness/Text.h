// Text conversions for tests: UTF-8 <-> UTF-16 and UTF-16 -> a code page.
#pragma once

#include <windows.h>

#include <string>

namespace harness {

// UTF-16 from UTF-8; invalid sequences become U+FFFD. Empty in, empty out.
std::wstring toUtf16(const std::string& utf8);

// UTF-8 from UTF-16. Empty in, empty out.
std::string toUtf8(const std::wstring& text);

// Bytes of text in codePage (no flags, the code page's default character for
// what it cannot map), as a program using that ANSI code page writes them.
std::string toCodePage(const std::wstring& text, UINT codePage);

// Text in codePage bytes to UTF-16 (no flags).
std::wstring fromCodePage(const std::string& bytes, UINT codePage);

}  // namespace harness
