// Where qrn.dll is looked for: never the current folder, whatever a failed
// look-up or the PATH variable says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineLibrary.h"

namespace {

using Folders = std::vector<std::wstring>;

TEST(EngineSearchFolders, OnlyAbsoluteFoldersInTheSystemsOrder) {
  const struct {
    const char* name;
    std::wstring exe, system, windows, path;
    Folders want;
  } cases[] = {
      {"all there", L"C:\\Tools\\", L"C:\\Windows\\system32", L"C:\\Windows", L"D:\\Bin;\\\\server\\share\\dlls",
       {L"C:\\Tools\\", L"C:\\Windows\\system32\\", L"C:\\Windows\\", L"D:\\Bin\\", L"\\\\server\\share\\dlls\\"}},
      {"failed look-ups leave no empty entry", L"", L"", L"", L"",
       Folders{}},
      {"relative entries are passed over", L"tools\\", L"C:\\Windows\\system32", L"C:windows",
       L".;bin;;C:\\Good;\\rooted;C:relative",
       {L"C:\\Windows\\system32\\", L"C:\\Good\\"}},
      {"forward slashes count as separators", L"C:/Tools/", L"", L"", L"D:/Bin/",
       {L"C:/Tools/", L"D:/Bin/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EngineSearchFolders(c.exe, c.system, c.windows, c.path), c.want);
  }
}

}  // namespace
