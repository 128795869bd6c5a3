#include "FencedBuffer.h"

#include <windows.h>

#include "SysUtils.h"

namespace {

size_t pageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

FencedBuffer::FencedBuffer(size_t size) : size_(size) {
  const size_t page = pageSize();
  const size_t committed = (size + page - 1) / page * page;
  // One page more than the data needs is reserved and never committed:
  // touching it is an access violation.
  base_ = VirtualAlloc(nullptr, committed + page, MEM_RESERVE, PAGE_NOACCESS);
  if (!base_ || !VirtualAlloc(base_, committed, MEM_COMMIT, PAGE_READWRITE)) {
    const DWORD error = GetLastError();
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    throw vcl::Exception(vcl::SysErrorMessage(error));
  }
  data_ = static_cast<char*>(base_) + (committed - size);
}

FencedBuffer::~FencedBuffer() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}
