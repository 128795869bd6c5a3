// Classes: the string list. Declares:
//   TStringList   an ordered list of UTF-16 lines, its Text, and SaveToFile
#pragma once

#include <string>
#include <vector>

namespace vcl {

class TStringList {
 public:
  // Replaces the lines with those of text. CR LF, a lone CR and a lone LF each
  // end one line; a break at the very end adds no empty line; "" gives none.
  void SetText(const std::wstring& text);
  // The lines, each followed by LineBreak.
  std::wstring GetText() const;
  void Insert(int index, const std::wstring& line);
  // Appends a line; returns its index.
  int Add(const std::wstring& line);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::wstring& operator[](int index) const { return lines_[static_cast<size_t>(index)]; }
  // Writes GetText() in the ANSI code page (DefaultEncoding), with the UTF-8
  // preamble when that code page is 65001 and WriteBOM is set. An existing file
  // is replaced only once the new one is completely written. Throws
  // EFCreateError when the file cannot be created, EWriteError when writing fails.
  void SaveToFile(const std::wstring& fileName) const;

  std::wstring LineBreak = L"\r\n";
  bool WriteBOM = true;

 private:
  std::vector<std::wstring> lines_;
};

}  // namespace vcl
