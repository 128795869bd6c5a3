// PATH keeps only its absolute entries, and the process is prepared before
// the engine is loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "PathVariable.h"
#include "ProcessSetup.h"

namespace {

TEST(AbsolutePathEntries, KeepsTheAbsoluteEntriesInTheirOrder) {
  const struct {
    const char* name;
    std::wstring path, kept;
  } cases[] = {
      {"all absolute", L"C:\\a;D:/b;\\\\server\\share", L"C:\\a;D:/b;\\\\server\\share"},
      {"relative and empty entries go", L".;bin;;C:\\Good;\\rooted;C:relative;..\\up;D:\\Also",
       L"C:\\Good;D:\\Also"},
      {"a quoted absolute entry stays as written", L"\"C:\\Program Files\\x\";\"y\"", L"\"C:\\Program Files\\x\""},
      {"nothing left", L".;;bin", L""},
      {"empty", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AbsolutePathEntries(c.path), c.kept);
  }
}

// Restores PATH and the error mode whatever the test does.
class SavedProcessState {
 public:
  SavedProcessState() : path_(ProcessPath()), mode_(SetErrorMode(0)) { SetErrorMode(mode_); }
  ~SavedProcessState() {
    SetEnvironmentVariableW(L"PATH", path_.empty() ? nullptr : path_.c_str());
    SetErrorMode(mode_);
  }
  SavedProcessState(const SavedProcessState&) = delete;
  SavedProcessState& operator=(const SavedProcessState&) = delete;

 private:
  std::wstring path_;
  UINT mode_;
};

TEST(PrepareProcess, FailsCriticalErrorsKeepsOtherBitsAndLeavesAbsolutePathEntries) {
  SavedProcessState saved;
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  SetEnvironmentVariableW(L"PATH", L".;C:\\Tools;planted");
  PrepareProcess();
  EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS));
  EXPECT_EQ(ProcessPath(), L"C:\\Tools");

  SetEnvironmentVariableW(L"PATH", L".;planted");
  PrepareProcess();
  EXPECT_EQ(GetEnvironmentVariableW(L"PATH", nullptr, 0), 0u) << "PATH left without entries";
}

}  // namespace
