#include "FileSave.h"

#include <windows.h>

#include <cwchar>

#include "SysUtils.h"
#include "UniqueHandle.h"

namespace vcl {

namespace {

const wchar_t kWriteErrorMessage[] = L"ストリームへの書き込みエラー";
// Largest single WriteFile; a short write continues with the rest.
constexpr DWORD kWriteChunk = 1 << 20;

std::wstring absolutePath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  return full;
}

[[noreturn]] void raiseCreateError(const std::wstring& path, DWORD error) {
  throw EFCreateError(CreateErrorMessage(path, error));
}

bool writeAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t left = bytes.size() - done;
    DWORD chunk = left > kWriteChunk ? kWriteChunk : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// An absolute path in the form that lifts the MAX_PATH limit. Device paths
// (\\.\NUL) are no UNC paths and stay as they are.
std::wstring longPathForm(const std::wstring& absolute) {
  if (absolute.rfind(L"\\\\?\\", 0) == 0 || absolute.rfind(L"\\\\.\\", 0) == 0) return absolute;
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

// Tries this many names before giving up on a temporary file.
constexpr int kTemporaryNameAttempts = 100;

// Creates a new, empty file in the folder of longPath, named after no other.
UniqueFile createTemporaryBeside(const std::wstring& longPath, std::wstring& tempPath) {
  const std::wstring folder = ExtractFilePath(longPath);
  const unsigned long stamp = GetCurrentProcessId() ^ GetTickCount();
  UniqueFile file;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    wchar_t name[32];
    swprintf(name, sizeof name / sizeof name[0], L"~qrb%08lX%02X.tmp", stamp, attempt);
    tempPath = folder + name;
    file.reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return file;
}

// A file this save created and must remove again if it fails.
class CreatedFile {
 public:
  CreatedFile() = default;
  ~CreatedFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  void track(const std::wstring& path) { path_ = path; }
  void keep() { path_.clear(); }

 private:
  std::wstring path_;
};

}  // namespace

std::wstring CreateErrorMessage(const std::wstring& path, unsigned long error) {
  return L"ファイル \"" + absolutePath(path) + L"\" を作成できません。" + SysErrorMessage(error);
}

void WriteFileReplacing(const std::wstring& path, const std::string& bytes) {
  // Declared before the handle, so the handle is closed before a delete.
  CreatedFile createdTarget;
  // Opening with the access and sharing of the final write, but without
  // emptying the file, fails for every reason creating it would.
  UniqueFile target(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) raiseCreateError(path, GetLastError());
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (GetFileType(target.get()) != FILE_TYPE_DISK) {
    // A device (NUL, a serial port) or a pipe: nothing can be created beside
    // it and nothing there to keep, so the bytes go straight to it.
    if (!writeAll(target.get(), bytes)) throw EWriteError(kWriteErrorMessage);
    return;
  }
  if (!existed) createdTarget.track(path);
  if (existed) {
    // Overwriting a hidden or system file as a normal one is refused, and so
    // is writing a read-only one, whatever rights the user has.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(target.get(), &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY))) {
      target.reset();
      raiseCreateError(path, ERROR_ACCESS_DENIED);
    }
  }

  // The temporary file's name is longer than the report's may be, so both are
  // addressed in the long-path form.
  const std::wstring longPath = longPathForm(absolutePath(path));
  std::wstring tempPath;
  CreatedFile createdTemp;  // before the handle, which must close first
  UniqueFile temp = createTemporaryBeside(longPath, tempPath);
  if (!temp) raiseCreateError(path, GetLastError());
  createdTemp.track(tempPath);
  if (!writeAll(temp.get(), bytes) || !FlushFileBuffers(temp.get()) || !CloseHandle(temp.release()))
    throw EWriteError(kWriteErrorMessage);
  target.reset();
  if (!MoveFileExW(tempPath.c_str(), longPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw EWriteError(kWriteErrorMessage);
  createdTemp.keep();
  createdTarget.keep();
}

}  // namespace vcl
