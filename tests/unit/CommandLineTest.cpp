// Splitting a command line into arguments.
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

struct SplitCase {
  const wchar_t* line;
  std::vector<std::wstring> args;  // after the program
};

const SplitCase kSplitCases[] = {
    {L"prog", {}},
    {L"prog   ", {}},
    {L"prog a b", {L"a", L"b"}},
    {L"prog\ta\x01" L"b\x1f" L"c", {L"a", L"b", L"c"}},
    {L"prog \"a b\" c", {L"a b", L"c"}},
    {L"prog a\"b c\"d e", {L"ab cd", L"e"}},              // quotes in the middle
    {L"prog \"\" a", {L"a"}},                           // a pair between arguments vanishes
    {L"prog \"\"\"\" a \"\"", {L"a"}},
    {L"prog a \"", {L"a"}},                             // a lone quote at the end is empty
    {L"prog a \"b", {L"a", L"b"}},                      // an open group runs to the end
    {L"prog \"C:\\out\\\" x", {L"C:\\out\\", L"x"}},    // backslash before a quote stays
    {L"prog a\\\"b c\"", {L"a\\b c"}},                  // no escape character
    {L"\"C:\\Program Files\\q.exe\" -i x", {L"-i", L"x"}},
    {L"\"\"prog a", {L"a"}},
    {L"prog a\"\"b", {L"ab"}},                          // an empty group inside an argument
    {L"prog \"\"\"a\"", {L"a"}},                        // pair skipped, then a quoted a
    {L"prog \" \"", {L" "}},                            // a quoted blank is an argument
    {L"prog \xE3\x81\x82 \x65E5\x672C", {L"\xE3\x81\x82", L"\x65E5\x672C"}},
    {L"", {}},
};

TEST(SplitCommandLine, FollowsTheSplittingRules) {
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(testing::Message() << "line: " << testing::PrintToString(std::wstring(c.line)));
    EXPECT_EQ(vcl::SplitCommandLine(c.line), c.args);
  }
}

TEST(ParamStr, ZeroIsTheModulePathAndBeyondTheCountIsEmpty) {
  std::wstring self = vcl::ParamStr(0);
  EXPECT_NE(self.find(L".exe"), std::wstring::npos);
  EXPECT_EQ(vcl::ParamStr(vcl::ParamCount() + 1), L"");
  EXPECT_EQ(vcl::ParamStr(-1), L"");
}

}  // namespace
