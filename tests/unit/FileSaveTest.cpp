// Saving a file so that a failure loses nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "BusyRetry.h"
#include "FileSave.h"
#include "SavePath.h"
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

// Another program holding the report without sharing it for a moment (a
// virus scanner, a sync client) delays the save instead of failing it.
TEST_F(FileSaveTest, WaitsForAFileHeldForAMoment) {
  const std::wstring path = folder_ + L"report.txt";
  vcl::WriteFileReplacing(path, "old");
  vcl::UniqueFile holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  std::thread release([&] {
    Sleep(3 * vcl::kBusyPauseMs);
    holder.reset();
  });
  vcl::WriteFileReplacing(path, "new");
  release.join();
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(names(), std::vector<std::wstring>{L"report.txt"});
}

TEST_F(FileSaveTest, NamesTheSystemsReasonWhenTheFileStaysHeld) {
  const std::wstring path = folder_ + L"report.txt";
  vcl::WriteFileReplacing(path, "old");
  vcl::UniqueFile holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  try {
    vcl::WriteFileReplacing(path, "new");
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), vcl::CreateErrorMessage(path, ERROR_SHARING_VIOLATION));
  }
  holder.reset();
  EXPECT_EQ(read(path), "old");
}

// A name with a stream part is written straight: no temporary file could be
// renamed to a stream. (Wine has no streams and takes the colon as part of
// the file's name; Windows writes the stream of report.txt.)
TEST_F(FileSaveTest, WritesAStreamStraight) {
  const std::wstring path = folder_ + L"report.txt:notes";
  vcl::WriteFileReplacing(path, "a longer first text");
  vcl::WriteFileReplacing(path, "new");
  EXPECT_EQ(read(path), "new");
  for (const std::wstring& name : names()) EXPECT_EQ(name.find(L"~qrb"), std::wstring::npos) << "left behind";
}

TEST(SavePath, TellsFilesDevicesAndStreamsApart) {
  const struct {
    std::wstring absolute;
    vcl::SaveTarget target;
    std::wstring folder;  // where its temporary file would go
  } cases[] = {
      {L"C:\\out\\report.txt", vcl::SaveTarget::File, L"C:\\out\\"},
      {L"C:\\out\\report.txt:notes", vcl::SaveTarget::Stream, L"C:\\out\\"},
      {L"C:\\out\\report.txt::$DATA", vcl::SaveTarget::Stream, L"C:\\out\\"},
      {L"\\\\server\\share\\r.txt:s", vcl::SaveTarget::Stream, L"\\\\server\\share\\"},
      {L"C:\\a.b:c\\report.txt", vcl::SaveTarget::File, L"C:\\a.b:c\\"},
      {L"\\\\?\\C:\\out\\report.txt", vcl::SaveTarget::File, L"\\\\?\\C:\\out\\"},
      {L"\\\\.\\NUL", vcl::SaveTarget::Device, L"\\\\.\\"},
      {L"\\\\.\\COM1", vcl::SaveTarget::Device, L"\\\\.\\"},
      {L"\\\\.\\pipe\\reports", vcl::SaveTarget::File, L"\\\\.\\pipe\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.absolute));
    EXPECT_EQ(vcl::ClassifySaveTarget(c.absolute), c.target);
    EXPECT_EQ(vcl::FolderOf(c.absolute), c.folder);
  }
  EXPECT_EQ(vcl::LongPathForm(L"C:\\out\\r.txt"), L"\\\\?\\C:\\out\\r.txt");
  EXPECT_EQ(vcl::LongPathForm(L"\\\\server\\share\\r.txt"), L"\\\\?\\UNC\\server\\share\\r.txt");
  EXPECT_EQ(vcl::LongPathForm(L"\\\\?\\C:\\r.txt"), L"\\\\?\\C:\\r.txt");
  EXPECT_EQ(vcl::LongPathForm(L"\\\\.\\NUL"), L"\\\\.\\NUL");
}

TEST(BusyRetry, TriesAgainOnlyWhileAnotherProgramHoldsTheFile) {
  const struct {
    const char* name;
    std::vector<DWORD> results;  // what each try returns
    DWORD result;
    size_t tries;
  } cases[] = {
      {"at once", {0}, 0, 1},
      {"after a sharing violation", {ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, 0}, 0, 3},
      {"after a lock violation", {ERROR_LOCK_VIOLATION, 0}, 0, 2},
      {"after the replaced file could not be removed", {ERROR_UNABLE_TO_REMOVE_REPLACED, 0}, 0, 2},
      {"access denied is final", {ERROR_ACCESS_DENIED, 0}, ERROR_ACCESS_DENIED, 1},
      {"a replace stopped half-way is final", {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 0},
       ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1},
      {"held throughout", std::vector<DWORD>(vcl::kBusyAttempts + 1, ERROR_SHARING_VIOLATION),
       ERROR_SHARING_VIOLATION, vcl::kBusyAttempts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t tries = 0;
    const DWORD result = vcl::RetryWhileBusy([&] { return c.results[tries++]; }, vcl::kBusyAttempts, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(tries, c.tries);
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
