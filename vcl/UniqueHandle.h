// UniqueHandle: move-only owner of one Win32 handle. Declares:
//   UniqueHandleT<Traits>   the owner template (get, release, reset)
//   UniqueFile              a file handle (invalid: INVALID_HANDLE_VALUE)
//   UniqueModule            a loaded library (FreeLibrary)
//   UniqueKernelHandle      a process, thread or pipe handle (null invalid)
//   UniqueFind              a FindFirstFileW search (FindClose)
// Closing keeps GetLastError: callers often close on an error path and then
// report the error that made them stop.
#pragma once

#include <windows.h>

namespace vcl {

template <class Traits>
class UniqueHandleT {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandleT() = default;
  explicit UniqueHandleT(Handle h) : handle_(h) {}
  ~UniqueHandleT() { reset(); }
  UniqueHandleT(UniqueHandleT&& other) noexcept : handle_(other.release()) {}
  UniqueHandleT& operator=(UniqueHandleT&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandleT(const UniqueHandleT&) = delete;
  UniqueHandleT& operator=(const UniqueHandleT&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != Traits::invalid(); }
  explicit operator bool() const { return valid(); }

  // Gives up ownership without closing.
  Handle release() {
    Handle h = handle_;
    handle_ = Traits::invalid();
    return h;
  }
  // Closes the owned handle (if any) and takes h.
  void reset(Handle h = Traits::invalid()) {
    if (handle_ != Traits::invalid()) {
      DWORD saved = GetLastError();
      Traits::close(handle_);
      SetLastError(saved);
    }
    handle_ = h;
  }

 private:
  Handle handle_ = Traits::invalid();
};

struct FileTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) { CloseHandle(h); }
};
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() { return nullptr; }
  static void close(Handle h) { CloseHandle(h); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle invalid() { return nullptr; }
  static void close(Handle h) { FreeLibrary(h); }
};

struct FindTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) { FindClose(h); }
};

using UniqueFile = UniqueHandleT<FileTraits>;
using UniqueFind = UniqueHandleT<FindTraits>;
using UniqueKernelHandle = UniqueHandleT<KernelHandleTraits>;
using UniqueModule = UniqueHandleT<ModuleTraits>;

}  // namespace vcl
