// The binary form stream: the program's own TFORM1 resource (linked into this
// test too), and damaged streams.
#include <gtest/gtest.h>

#include <windows.h>

#include "FormStream.h"
#include "SysUtils.h"

namespace {

std::vector<uint8_t> formResource() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(self, L"TFORM1", MAKEINTRESOURCEW(10));
  if (!info) return {};
  auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(self, info)));
  return std::vector<uint8_t>(data, data + SizeofResource(self, info));
}

TEST(FormStream, ReadsTheFormResource) {
  std::vector<uint8_t> bytes = formResource();
  ASSERT_FALSE(bytes.empty());
  vcl::FormObject form = vcl::ReadFormStream(bytes.data(), bytes.size());
  EXPECT_EQ(form.className, L"TForm1");
  EXPECT_EQ(form.objectName, L"Form1");
  EXPECT_TRUE(form.children.empty());

  struct IntegerCase { const wchar_t* name; int64_t value; };
  for (const auto& c : {IntegerCase{L"Left", 387}, {L"Top", 796}, {L"ClientHeight", 160}, {L"ClientWidth", 314},
                        {L"Font.Height", -11}, {L"PixelsPerInch", 96}, {L"TextHeight", 13}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const vcl::FormValue* v = form.find(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, vcl::FormValue::Kind::Integer);
    EXPECT_EQ(v->integer, c.value);
  }
  struct TextCase { const wchar_t* name; vcl::FormValue::Kind kind; const wchar_t* text; };
  for (const auto& c : {TextCase{L"Caption", vcl::FormValue::Kind::String, L"quorrin bat"},
                        {L"Font.Name", vcl::FormValue::Kind::String, L"Tahoma"},
                        {L"Color", vcl::FormValue::Kind::Ident, L"clBtnFace"},
                        {L"Font.Charset", vcl::FormValue::Kind::Ident, L"DEFAULT_CHARSET"},
                        {L"Position", vcl::FormValue::Kind::Ident, L"poDesktopCenter"},
                        {L"OnCreate", vcl::FormValue::Kind::Ident, L"FormCreate"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const vcl::FormValue* v = form.find(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(v->text, c.text);
  }
  const vcl::FormValue* icons = form.find(L"BorderIcons");
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->set, (std::vector<std::wstring>{L"biSystemMenu", L"biMinimize"}));
  EXPECT_TRUE(form.find(L"Font.Style")->set.empty());
  EXPECT_EQ(form.find(L"OldCreateOrder")->kind, vcl::FormValue::Kind::Boolean);
  EXPECT_EQ(form.find(L"OldCreateOrder")->integer, 0);
  // The icon: one 32x32 image in 16 colours, stored as an icon file.
  const vcl::FormValue* icon = form.find(L"Icon.Data");
  ASSERT_NE(icon, nullptr);
  ASSERT_GE(icon->binary.size(), 22u);
  EXPECT_EQ(icon->binary[4], 1);   // one image
  EXPECT_EQ(icon->binary[6], 32);  // width
  EXPECT_EQ(icon->binary[7], 32);  // height
  EXPECT_EQ(icon->binary[8], 16);  // colours
}

TEST(FormStream, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  std::vector<uint8_t> bytes = formResource();
  ASSERT_FALSE(bytes.empty());
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so a read past it would leave the allocation.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(vcl::ReadFormStream(cut.data(), cut.size()), vcl::Exception) << "length " << n;
  }
}

TEST(FormStream, DamagedValuesAreRefused) {
  struct Case { const char* what; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {"bad signature", {'T', 'P', 'F', '1', 0, 0, 0, 0}},
      {"unknown value type", {'T', 'P', 'F', '0', 1, 'T', 1, 'F', 1, 'X', 99, 0, 0}},
      {"binary longer than the stream", {'T', 'P', 'F', '0', 1, 'T', 1, 'F', 1, 'X', 10, 0xFF, 0xFF, 0xFF, 0x7F, 0}},
      {"wide string longer than the stream", {'T', 'P', 'F', '0', 1, 'T', 1, 'F', 1, 'X', 18, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(vcl::ReadFormStream(c.bytes.data(), c.bytes.size()), vcl::Exception);
  }
  // Deep nesting of lists is a damaged stream, not a stack overflow.
  std::vector<uint8_t> deep = {'T', 'P', 'F', '0', 1, 'T', 1, 'F', 1, 'X'};
  deep.insert(deep.end(), 100000, 1);
  EXPECT_THROW(vcl::ReadFormStream(deep.data(), deep.size()), vcl::Exception);
}

}  // namespace
