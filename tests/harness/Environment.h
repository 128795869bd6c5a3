// The environment block a child is started with.
#pragma once

#include <string>

#include "Runner.h"

namespace harness {

// The harness's own environment with options.environment applied and, when
// options.codePage is set, the locale variables from which Wine derives the
// child's ANSI code page. A double-zero-terminated UTF-16 block.
std::wstring buildEnvironmentBlock(const RunOptions& options);

}  // namespace harness
