// TrimLastSlash: the folder it leaves and the diagnostic lines it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "Unit1.h"

namespace {

// Runs f with stdout sent to a file; returns what was written, with the C
// library's CR LF line ends turned back into the LF that printf was given.
template <class F>
std::string captureStdout(F f) {
  fflush(stdout);
  wchar_t path[MAX_PATH], folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"qbo", 0, path);
  int file = _wopen(path, _O_WRONLY | _O_TRUNC | _O_TEXT);
  int saved = _dup(_fileno(stdout));
  _dup2(file, _fileno(stdout));
  f();
  fflush(stdout);
  _dup2(saved, _fileno(stdout));
  _close(saved);
  _close(file);
  std::string bytes;
  if (FILE* in = _wfopen(path, L"rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    fclose(in);
  }
  DeleteFileW(path);
  std::string lf;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lf += bytes[i];
  return lf;
}

const std::string kFixed = "TrimLastSlash: \x83\x70\x83\x58\x8f\x43\x90\xb3 ";  // "パス修正" in 932

struct TrimCase {
  const wchar_t* folder;
  const wchar_t* after;
  std::string output;
};

const TrimCase kTrimCases[] = {
    {L"D:\\media\\", L"D:\\media", "len=9\n" + kFixed + "D:\\media\n"},
    {L"C:\\", L"C:", "len=3\n" + kFixed + "C:\n"},
    {L"", L"", "len=0\n"},
    {L"C:\\out", L"C:\\out", "len=6\n"},
    {L"C:\\out\\\\", L"C:\\out\\", "len=8\n" + kFixed + "C:\\out\\\n"},  // only one removed
    {L"C:/out/", L"C:/out/", "len=7\n"},
    {L"\\", L"", "len=1\n" + kFixed + "\n"},
    {L"D:\\\x65E5\x672C\\", L"D:\\\x65E5\x672C", "len=6\n" + kFixed + "D:\\\x93\xfa\x96\x7b\n"},  // "日本"
    {L"D:\\%s%d\\", L"D:\\%s%d", "len=8\n" + kFixed + "D:\\%s%d\n"},
};

TEST(TrimLastSlash, RemovesOneBackslashAndReportsIt) {
  ASSERT_EQ(GetACP(), 932u) << "the rig runs tests in code page 932";
  for (const auto& c : kTrimCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.folder)));
    wchar_t folder[kOutputFolderCapacity] = {};
    wcscpy(folder, c.folder);
    std::string output = captureStdout([&] { TrimLastSlash(folder); });
    EXPECT_EQ(std::wstring(folder), c.after);
    EXPECT_EQ(output, c.output);
  }
}

}  // namespace
