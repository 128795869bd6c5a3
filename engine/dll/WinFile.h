// WinFile: a FileAccess over a Win32 file handle, and the handle's owner.
#pragma once

#include <windows.h>

#include "core/MediaSource.h"

namespace qrn::dll {

// Owns a file handle; closes it without changing GetLastError.
class UniqueFile {
 public:
  UniqueFile() = default;
  explicit UniqueFile(HANDLE h) : h_(h) {}
  UniqueFile(UniqueFile&& other) noexcept : h_(other.release()) {}
  UniqueFile& operator=(UniqueFile&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  ~UniqueFile() { reset(); }

  HANDLE get() const { return h_; }
  // True unless the handle is INVALID_HANDLE_VALUE.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void reset(HANDLE h = INVALID_HANDLE_VALUE);

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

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
  UniqueFile file_;
  uint64_t size_ = 0;
};

}  // namespace qrn::dll
