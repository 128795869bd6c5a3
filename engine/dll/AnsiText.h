// AnsiText: conversions between UTF-8/UTF-16 and the ANSI code page (GetACP),
// best fit where the code page has no exact character, "?" where it has none.
#pragma once

#include <string>

namespace qrn::dll {

// A UTF-8 line in the ANSI code page; invalid UTF-8 becomes "?".
std::string utf8ToAnsi(const std::string& utf8);

}  // namespace qrn::dll
