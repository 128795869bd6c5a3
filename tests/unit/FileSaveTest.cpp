// Saving a file so that a failure loses nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "FileSave.h"
#include "SysUtils.h"
#include "UniqueHandle.h"

namespace {

class FileSaveTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"qbsave" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring path = folder_ + data.cFileName;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(folder_.c_str());
  }

  std::string read(const std::wstring& path) {
    vcl::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD n = 0;
    ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &n, nullptr);
    bytes.resize(n);
    return bytes;
  }
  // Names in the folder, so stray temporary files show.
  std::vector<std::wstring> names() {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
      std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") out.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
  }

  std::wstring folder_;
};

TEST_F(FileSaveTest, CreatesAndReplacesWholeFiles) {
  const std::wstring path = folder_ + L"report.txt";
  vcl::WriteFileReplacing(path, "a much longer earlier report\r\n");
  EXPECT_EQ(read(path), "a much longer earlier report\r\n");
  vcl::WriteFileReplacing(path, "short\r\n");
  EXPECT_EQ(read(path), "short\r\n");
  vcl::WriteFileReplacing(path, "");
  EXPECT_EQ(read(path), "");
  EXPECT_EQ(names(), std::vector<std::wstring>{L"report.txt"});
}

TEST_F(FileSaveTest, RefusesToCreateAndLeavesExistingFilesAlone) {
  const std::wstring report = folder_ + L"report.txt";
  struct Case {
    const char* what;
    DWORD attributes;  // of an existing report; 0 = none exists
    bool holdOpen;
    std::wstring path;
  };
  const Case cases[] = {
      {"missing folder", 0, false, folder_ + L"nowhere\\report.txt"},
      {"the folder itself", 0, false, folder_},
      {"invalid name", 0, false, folder_ + L"bad<name>.txt"},
      {"read-only", FILE_ATTRIBUTE_READONLY, false, report},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, false, report},
      {"system", FILE_ATTRIBUTE_SYSTEM, false, report},
      {"held open", FILE_ATTRIBUTE_NORMAL, true, report},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.attributes) {
      SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_NORMAL);
      vcl::WriteFileReplacing(report, "old");
      SetFileAttributesW(report.c_str(), c.attributes);
    }
    vcl::UniqueFile holder;
    if (c.holdOpen)
      holder.reset(CreateFileW(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    try {
      vcl::WriteFileReplacing(c.path, "new");
      ADD_FAILURE() << "no exception";
    } catch (const vcl::EFCreateError& e) {
      EXPECT_EQ(e.Message().rfind(L"ファイル \"" + c.path.substr(0, c.path.size() - 1), 0), 0u)
          << testing::PrintToString(e.Message());
      EXPECT_NE(e.Message().find(L"\" を作成できません。"), std::wstring::npos);
    }
    holder.reset();
    if (c.attributes) {
      EXPECT_EQ(read(report), "old");
      SetFileAttributesW(report.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(report.c_str());
    }
    EXPECT_TRUE(names().empty()) << "left behind: " << testing::PrintToString(names());
  }
}

TEST(CreateErrorMessage, NamesTheAbsolutePathAndTheSystemText) {
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring message = vcl::CreateErrorMessage(L"rel.txt", ERROR_PATH_NOT_FOUND);
  std::wstring expected = L"ファイル \"" + std::wstring(current);
  if (expected.back() != L'\\') expected += L'\\';
  expected += L"rel.txt\" を作成できません。";
  EXPECT_EQ(message.rfind(expected, 0), 0u) << testing::PrintToString(message);
  std::wstring text = vcl::SysErrorMessage(ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(message, expected + text);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), L'.');
  EXPECT_GT(text.back(), L' ');
}

}  // namespace
