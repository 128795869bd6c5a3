// TStringList: splitting assigned text into lines, and joining them.
#include <gtest/gtest.h>

#include "Classes.h"

namespace {

struct LinesCase {
  const wchar_t* text;
  std::vector<std::wstring> lines;
};

const LinesCase kLinesCases[] = {
    {L"", {}},
    {L"a", {L"a"}},
    {L"a\r\nb\r\n", {L"a", L"b"}},          // a final break adds no line
    {L"a\r\nb", {L"a", L"b"}},
    {L"a\nb\rc", {L"a", L"b", L"c"}},       // lone LF and lone CR each end a line
    {L"a\n\rb", {L"a", L"", L"b"}},         // LF CR ends two
    {L"a\r\n\r\n", {L"a", L""}},            // two breaks keep one empty line
    {L"\r\n", {L""}},
    {L"\n\n\n", {L"", L"", L""}},
    {L"\r\r\n", {L"", L""}},
    {L"tab\there\x01", {L"tab\there\x01"}}, // other control characters stay
};

TEST(StringListText, SplitsAtEachLineBreak) {
  for (const auto& c : kLinesCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    vcl::TStringList list;
    list.Add(L"old");
    list.SetText(c.text);
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(StringListText, JoinsEveryLineWithCrLf) {
  vcl::TStringList list;
  list.SetText(L"b\nc");
  list.Insert(0, L"a");
  EXPECT_EQ(list.Add(L""), 3);
  list.Add(L"x\ny");  // an added line is not split
  EXPECT_EQ(list.GetText(), L"a\r\nb\r\nc\r\n\r\nx\ny\r\n");
}

}  // namespace
