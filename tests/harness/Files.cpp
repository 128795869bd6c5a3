#include "Files.h"

#include <windows.h>

#include <climits>

#include "vcl/UniqueHandle.h"

namespace harness {
namespace {

using vcl::UniqueFind;

constexpr wchar_t kScratchRoot[] = L"C:\\qbtests\\";
constexpr DWORD kReadChunk = 64 * 1024;
constexpr DWORD kPathCapacity = 32768;

}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& tag) {
  // Shared by every ScratchFolder in the process, so two folders with the same tag get different
  // numbers.
  static unsigned counter = 0;
  // CreateDirectoryW makes one level only, so the root must exist before a candidate is made
  // inside it.
  makeFolder(kScratchRoot);
  for (;;) {
    std::wstring candidate = kScratchRoot + tag + L"-" + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(++counter);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate + L"\\";
      return;
    }
    // Only a name clash tries the next number; any other error leaves path_ empty, and the
    // destructor then removes nothing.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchFolder::~ScratchFolder() {
  // Only the variable's presence is tested; its value is not read.
  if (!path_.empty() && !GetEnvironmentVariableW(L"QB_KEEP", nullptr, 0)) removeTree(path_);
}

bool copyFile(const std::wstring& from, const std::wstring& to) {
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool writeFileBytes(const std::wstring& path, const std::string& bytes) {
  vcl::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  // WriteFile takes a DWORD length, so anything larger is refused rather than cut.
  if (!file || bytes.size() > UINT_MAX) return false;
  DWORD written = 0;
  // A short write counts as failure.
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::optional<std::string> readFileBytes(const std::wstring& path) {
  // Sharing for read and write lets a file still open in another process be read.
  vcl::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[kReadChunk];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, kReadChunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

bool pathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolder(const std::wstring& path) {
  // The result is ignored, so a folder that already exists counts as success; a file of that name
  // fails the attribute check.
  CreateDirectoryW(path.c_str(), nullptr);
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void removeTree(const std::wstring& path) {
  std::wstring folder = path;
  // Adding the backslash makes "C:\x" and "C:\x\" behave the same.
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (find) {
    do {
      std::wstring name = entry.cFileName;
      // Skipping these keeps the recursion from descending into the folder itself or its parent.
      if (name == L"." || name == L"..") continue;
      std::wstring full = folder + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(full);
      } else {
        // DeleteFileW fails on read-only files, so the attribute is cleared first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find.get(), &entry));
  }
  // The search handle is closed before the folder itself is removed; for a missing folder both the
  // search and the removal just fail.
  find.reset();
  RemoveDirectoryW(folder.c_str());
}

std::wstring fromUnixPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  // For example, "/a/b c" becomes "Z:\a\b c".
  std::wstring out = L"Z:" + path;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

std::wstring ownFolder() {
  std::wstring buffer(kPathCapacity, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &buffer[0], kPathCapacity);
  // GetModuleFileNameW returns the full capacity when the path is truncated; the buffer is then
  // emptied and ownFolder returns an empty string.
  buffer.resize(n < kPathCapacity ? n : 0);
  size_t slash = buffer.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : buffer.substr(0, slash + 1);
}

}  // namespace harness
