// TemporaryFile: new files a save makes beside its target. Declares:
//   CreateUniqueFile   a new, empty file under a name no other file has
//   CreatedFile        removes a file this save made unless told to keep it
#pragma once

#include <string>

#include "UniqueHandle.h"

namespace vcl {

// Creates folder + "~qrb<8 hex digits><2 hex digits>.<extension>" with
// CREATE_NEW, trying other names while one exists. folder ends with a
// backslash. On failure the handle is invalid and GetLastError says why.
UniqueFile CreateUniqueFile(const std::wstring& folder, const wchar_t* extension, std::wstring& path);

// A file this save created and must remove again if it fails. Declare it
// before the file's handle, so that the handle is closed first.
class CreatedFile {
 public:
  CreatedFile() = default;
  ~CreatedFile();
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  void track(const std::wstring& path) { path_ = path; }
  void keep() { path_.clear(); }

 private:
  std::wstring path_;
};

}  // namespace vcl
