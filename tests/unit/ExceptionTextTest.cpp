// The text of the exception box.
#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"

namespace {

struct TextCase {
  std::vector<std::wstring> chain;  // outermost first
  std::wstring text;
};

const TextCase kTextCases[] = {
    {{L""}, L""},                                   // empty: no "." either
    {{L"done."}, L"done."},
    {{L"no file"}, L"no file."},
    {{L"bang!"}, L"bang!"},
    {{L"space "}, L"space "},
    {{L"(x)"}, L"(x)"},
    {{L"作成できません。"}, L"作成できません。."},   // a Japanese last character gets "."
    {{L"エラー"}, L"エラー."},
    {{L"outer", L"inner"}, L"inner."},              // the innermost non-empty message wins
    {{L"outer", L"middle", L""}, L"middle."},
    {{L"", L""}, L""},
    {{L"a-"}, L"a-"},                               // "-" is below "."
    {{L"a/"}, L"a/."},                              // "/" is above "."
};

std::shared_ptr<const vcl::Exception> chainOf(const std::vector<std::wstring>& messages, size_t from) {
  if (from >= messages.size()) return nullptr;
  return std::make_shared<vcl::Exception>(messages[from], chainOf(messages, from + 1));
}

TEST(ExceptionBoxText, UsesInnermostMessageAndAppendsFullStop) {
  for (const auto& c : kTextCases) {
    auto e = chainOf(c.chain, 0);
    SCOPED_TRACE(testing::PrintToString(c.chain));
    EXPECT_EQ(vcl::ExceptionBoxText(*e), c.text);
  }
}

}  // namespace
