// The report's lines: the version line, the media name, the engine's text
// read within its buffer, and the report path.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "Report.h"
#include "RunSettings.h"
#include "SysUtils.h"

namespace {

struct VersionCase {
  int32_t version;
  const char* edition;
  const char* comment;
  const char* line;
};

const VersionCase kVersionCases[] = {
    {42, "Unicode", "", "quorrin DLL 000042 Unicode "},
    {0, "Unicode", "c", "quorrin DLL 000000 Unicode c"},
    {151208, "Unicode", "x", "quorrin DLL 151208 Unicode x"},
    {1234567, "Unicode", "x", "quorrin DLL 1234567 Unicode x"},
    {-5, "ANSI", "x", "quorrin DLL -000005 ANSI x"},
    {7, "Unicode", "100% %s %d", "quorrin DLL 000007 Unicode 100% %s %d"},  // copied, not formatted
    {7, "Unicode", "a\nb\rc", "quorrin DLL 000007 Unicode a\nb\rc"},
};

TEST(VersionLine, FormatsVersionEditionAndComment) {
  for (const auto& c : kVersionCases) {
    SCOPED_TRACE(c.line);
    char line[kVersionLineSize];
    std::memset(line, 'Z', sizeof line);
    FormatVersionLine(line, c.version, c.edition, c.comment, std::strlen(c.comment) + 1);
    EXPECT_STREQ(line, c.line);
  }
}

TEST(VersionLine, CommentWithoutTerminatorIsReadWithinItsRegion) {
  char comment[8];
  std::memcpy(comment, "ABCDEFGH", 8);  // no zero anywhere
  char line[kVersionLineSize];
  FormatVersionLine(line, 1, "Unicode", comment, sizeof comment);
  EXPECT_STREQ(line, "quorrin DLL 000001 Unicode ABCDEFGH");
}

TEST(VersionLine, LongCommentIsCutToFitWithoutSplittingACharacter) {
  ASSERT_EQ(GetACP(), 932u) << "the rig runs tests in code page 932";
  const std::string prefix = "quorrin DLL 000001 Unicode ";
  const size_t room = kVersionLineSize - 1 - prefix.size();
  struct Case { const char* what; std::string comment; std::string kept; };
  const std::string ascii(room + 500, 'a');
  // Two-byte characters after one byte, so one of them straddles the end of
  // the room whatever its parity.
  std::string wide = "a";
  while (wide.size() < room + 10) wide += "\x82\xa0";  // "あ"
  const size_t wideKept = 1 + (room - 1) / 2 * 2;
  std::string wideEven;
  while (wideEven.size() < room + 10) wideEven += "\x82\xa0";
  const Case cases[] = {
      {"ascii", ascii, ascii.substr(0, room)},
      {"double-byte after one byte", wide, wide.substr(0, wideKept)},
      {"double-byte", wideEven, wideEven.substr(0, room / 2 * 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> region(c.comment.begin(), c.comment.end());
    region.resize(16024, '\0');
    char line[kVersionLineSize];
    FormatVersionLine(line, 1, "Unicode", region.data(), region.size());
    EXPECT_EQ(std::string(line), prefix + c.kept);
    EXPECT_LT(std::strlen(line), kVersionLineSize);
  }
}

TEST(MediaFileName, IsThePartAfterTheLastBackslashOrColon) {
  struct Case { const wchar_t* path; const wchar_t* name; };
  const Case cases[] = {
      {L"D:\\clips\\sample.mp4", L"sample.mp4"},
      {L"C:sample.mp4", L"sample.mp4"},
      {L"D:/clips/sample.mp4", L"/clips/sample.mp4"},
      {L"clips/sample.mp4", L"clips/sample.mp4"},
      {L"", L""},
      {L"D:\\clips\\", L""},
      {L"\\\\server\\share\\a b.wav", L"a b.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(MediaFileName(c.path), c.name);
  }
}

TEST(ReportText, IsReadUpToItsZeroOrItsEnd) {
  char text[16];
  std::memset(text, 'x', sizeof text);  // no terminator at all
  EXPECT_EQ(ReportTextToWide(text, sizeof text), std::wstring(16, L'x'));
  std::memcpy(text, "ab\0cd", 5);
  EXPECT_EQ(ReportTextToWide(text, sizeof text), L"ab");
  text[0] = '\0';
  EXPECT_EQ(ReportTextToWide(text, sizeof text), L"");
  EXPECT_EQ(ReportTextToWide("\x83\x65\x83\x58\x83\x67", 7), L"\x30C6\x30B9\x30C8");  // "テスト" in 932
}

TEST(OutputPath, JoinsFolderAndNameOrRefusesWhatDoesNotFit) {
  struct Case { std::wstring folder, name; bool fits; };
  const Case cases[] = {
      {L"C:\\out\\", L"quorrinreport.txt", true},
      {L"", L"r.txt", true},
      {L"C:\\out\\", L"", true},
      {L"C:\\" + std::wstring(200, L'f') + L"\\", std::wstring(55, L'n'), true},   // 259 characters
      {L"C:\\" + std::wstring(200, L'f') + L"\\", std::wstring(56, L'n'), false},  // 260 characters
      {std::wstring(258, L'f') + L"\\", std::wstring(259, L'n'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.size() + c.name.size());
    wcscpy(OutputFolder, c.folder.c_str());
    wcscpy(OutputFileName, c.name.c_str());
    std::wmemset(OutputPath, L'?', kOutputPathCapacity);
    if (c.fits) {
      BuildOutputPath();
      EXPECT_EQ(std::wstring(OutputPath), c.folder + c.name);
    } else {
      try {
        BuildOutputPath();
        ADD_FAILURE() << "no exception";
      } catch (const vcl::EFCreateError& e) {
        EXPECT_NE(e.Message().find(c.name), std::wstring::npos);
        EXPECT_EQ(e.Message().rfind(L"ファイル \"", 0), 0u);
      }
      EXPECT_EQ(OutputPath[0], L'?');  // nothing written
    }
  }
}

}  // namespace
