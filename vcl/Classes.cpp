#include "Classes.h"

#include <windows.h>

#include "FileSave.h"

namespace vcl {

void TStringList::SetText(const std::wstring& text) {
  lines_.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != L'\r' && text[i] != L'\n') ++i;
    lines_.push_back(text.substr(start, i - start));
    if (i < n && text[i] == L'\r') ++i;
    if (i < n && text[i] == L'\n') ++i;
  }
}

std::wstring TStringList::GetText() const {
  std::wstring text;
  for (const auto& line : lines_) {
    text += line;
    text += LineBreak;
  }
  return text;
}

void TStringList::Insert(int index, const std::wstring& line) {
  lines_.insert(lines_.begin() + index, line);
}

int TStringList::Add(const std::wstring& line) {
  lines_.push_back(line);
  return Count() - 1;
}

void TStringList::SaveToFile(const std::wstring& fileName) const {
  const UINT codePage = GetACP();
  std::string bytes;
  // Only UTF-8 has a preamble among the code pages that can be the ANSI one.
  if (WriteBOM && codePage == CP_UTF8) bytes = "\xEF\xBB\xBF";
  const std::wstring text = GetText();
  if (!text.empty()) {
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0)
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[at], n, nullptr, nullptr);
  }
  WriteFileReplacing(fileName, bytes);
}

}  // namespace vcl
