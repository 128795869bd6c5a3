// The environment: the block a child is started with, and one variable of
// this process.
#pragma once

#include <string>

#include "Runner.h"

namespace harness {

// The harness's own environment with options.environment applied and, when
// options.codePage is set, the locale variables from which Wine derives the
// child's ANSI code page. A double-zero-terminated UTF-16 block.
std::wstring buildEnvironmentBlock(const RunOptions& options);

// The value of this process's variable name; empty when it is not set.
std::wstring environmentVariable(const wchar_t* name);

// True when the tests run under Wine, where some behaviour of Windows is
// missing (a test says which, where it matters).
bool underWine();

}  // namespace harness
