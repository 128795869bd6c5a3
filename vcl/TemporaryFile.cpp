#include "TemporaryFile.h"

#include <windows.h>

#include <cwchar>

namespace vcl {

namespace {

// Tries this many names before giving up.
constexpr int kNameAttempts = 100;
// "~qrb" + 8 + 2 hex digits + "." + an extension of up to 8 units + terminator.
constexpr size_t kNameCapacity = 32;

}  // namespace

UniqueFile CreateUniqueFile(const std::wstring& folder, const wchar_t* extension, std::wstring& path) {
  const unsigned long stamp = GetCurrentProcessId() ^ GetTickCount();
  UniqueFile file;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    wchar_t name[kNameCapacity];
    swprintf(name, kNameCapacity, L"~qrb%08lX%02X.%.8ls", stamp, attempt, extension);
    path = folder + name;
    file.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return file;
}

CreatedFile::~CreatedFile() {
  if (path_.empty()) return;
  // Removed on a failure path, whose error the caller may still report.
  const DWORD saved = GetLastError();
  DeleteFileW(path_.c_str());
  SetLastError(saved);
}

}  // namespace vcl
