// WinFile: a FileAccess over a Win32 file handle.
#pragma once

#include <windows.h>

#include "core/MediaSource.h"
#include "vcl/UniqueHandle.h"

namespace qrn::dll {

// A file opened for shared reading; size 0 and no data when it cannot be
// opened (see opened()).
class WinFile : public FileAccess {
 public:
  // path: zero-terminated UTF-16.
  explicit WinFile(const wchar_t* path);
  bool opened() const { return file_.valid(); }
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override;

 private:
  vcl::UniqueFile file_;
  uint64_t size_ = 0;
};

}  // namespace qrn::dll
