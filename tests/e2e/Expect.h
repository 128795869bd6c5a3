// Checks shared by the end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runner.h"

namespace e2e {

// Names each case of a parameterised suite after its row's name field.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// The run was made, ended by itself and showed no window but boxes.
void expectCleanEnd(const harness::RunResult& run);

// The run ended by itself with exit code 0 and showed no box.
void expectSuccessWithoutBox(const harness::RunResult& run);

// The run showed exactly one message box with this text: the program's
// caption, no icon, one OK button.
void expectMessageBox(const harness::RunResult& run, const std::wstring& text);

}  // namespace e2e
