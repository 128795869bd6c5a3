#include "WinFile.h"

#include <climits>

namespace qrn::dll {

WinFile::WinFile(const wchar_t* path)
    : file_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  LARGE_INTEGER size;
  if (file_.valid() && GetFileSizeEx(file_.get(), &size) && size.QuadPart > 0) size_ = uint64_t(size.QuadPart);
}

size_t WinFile::readAt(uint64_t offset, void* dst, size_t n) {
  if (!file_.valid() || offset >= size_) return 0;
  size_t done = 0;
  while (done < n) {
    OVERLAPPED at = {};
    uint64_t pos = offset + done;
    at.Offset = static_cast<DWORD>(pos);
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    size_t left = n - done;
    DWORD want = left > DWORD(INT_MAX) ? DWORD(INT_MAX) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(file_.get(), static_cast<char*>(dst) + done, want, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace qrn::dll
