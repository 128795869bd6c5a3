// Assertions on a finished run of the program: a clean end, the exception box,
// the engine's message box.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runner.h"

namespace report {

// Started, ended by itself with exit code 0, no box and no stray window.
testing::AssertionResult cleanRun(const harness::RunResult& run);

// Ended with exit code 2 after exactly one box: the exception box (stop
// icon, the caption, OK) showing text.
testing::AssertionResult exceptionBox(const harness::RunResult& run, const std::wstring& text);

// Ended with exit code 2 after exactly one exception box whose text holds
// part.
testing::AssertionResult exceptionBoxHolding(const harness::RunResult& run, const std::wstring& part);

// Ended with exit code 2 after exactly one box without icon showing text.
testing::AssertionResult messageBox(const harness::RunResult& run, const std::wstring& text);

// Bytes as C escapes, for failure messages about binary files.
std::string escaped(const std::string& bytes);

}  // namespace report
