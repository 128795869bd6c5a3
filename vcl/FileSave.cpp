#include "FileSave.h"

#include <windows.h>

#include "BusyRetry.h"
#include "FileReplace.h"
#include "SavePath.h"
#include "SysUtils.h"
#include "TemporaryFile.h"
#include "UniqueHandle.h"

namespace vcl {

namespace {

const wchar_t kWriteErrorMessage[] = L"ストリームへの書き込みエラー";
// Largest single WriteFile; a short write continues with the rest.
constexpr DWORD kWriteChunk = 1 << 20;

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

// Opens path for reading and writing without sharing, as the final write
// does, trying again while another program holds it. error: why it failed;
// existed: the file was there before (OPEN_ALWAYS).
UniqueFile openTarget(const std::wstring& path, DWORD disposition, DWORD& error, bool& existed) {
  UniqueFile file;
  error = RetryWhileBusy([&]() -> DWORD {
    file.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    existed = disposition == OPEN_EXISTING || GetLastError() == ERROR_ALREADY_EXISTS;
    return 0;
  });
  return file;
}

// Overwriting a hidden or system file as a normal one is refused, and so is
// writing a read-only one, whatever rights the user has.
bool isProtected(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
}

// The file a stream belongs to: the absolute path up to the colon in its name.
std::wstring streamOwner(const std::wstring& absolute) {
  const size_t folderLength = FolderOf(absolute).size();
  return absolute.substr(0, absolute.find(L':', folderLength));
}

// A device or a stream: nothing can be created beside it to take its place,
// so the bytes go straight to it; a stream is then cut to their length. What
// this save created goes again if the write fails.
void writeStraight(const std::wstring& path, const std::wstring& absolute, const std::string& bytes,
                   SaveTarget kind) {
  CreatedFile created;  // before the handle, which must close first
  const bool stream = kind == SaveTarget::Stream;
  const std::wstring owner = stream ? streamOwner(absolute) : std::wstring();
  // Removing a file this save creates removes its streams with it.
  const bool ownerExisted = !stream || GetFileAttributesW(owner.c_str()) != INVALID_FILE_ATTRIBUTES;
  DWORD error = 0;
  bool existed = false;
  UniqueFile file = openTarget(path, stream ? OPEN_ALWAYS : OPEN_EXISTING, error, existed);
  if (!file) raiseCreateError(path, error);
  if (!ownerExisted) {
    created.track(owner);
  } else if (!existed) {
    created.track(path);
  }
  if (!writeAll(file.get(), bytes) || (stream && !SetEndOfFile(file.get()))) throw EWriteError(kWriteErrorMessage);
  created.keep();
}

}  // namespace

std::wstring CreateErrorMessage(const std::wstring& path, unsigned long error) {
  return L"ファイル \"" + ExpandFileName(path) + L"\" を作成できません。" + SysErrorMessage(error);
}

void WriteFileReplacing(const std::wstring& path, const std::string& bytes) {
  const std::wstring absolute = ExpandFileName(path);
  const SaveTarget kind = ClassifySaveTarget(absolute);
  if (kind != SaveTarget::File) {
    writeStraight(path, absolute, bytes, kind);
    return;
  }
  // Opening an existing file as the final write would fails for every reason
  // replacing it would. A missing one is not created here: the final rename
  // creates it, and so replaces a dangling link instead of creating the file
  // the link points to.
  DWORD error = 0;
  bool existed = false;
  UniqueFile target = openTarget(path, OPEN_EXISTING, error, existed);
  if (!target && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) raiseCreateError(path, error);
  if (target && GetFileType(target.get()) != FILE_TYPE_DISK) {
    // A pipe: nothing there to keep.
    if (!writeAll(target.get(), bytes)) throw EWriteError(kWriteErrorMessage);
    return;
  }
  if (target && isProtected(target.get())) {
    target.reset();
    raiseCreateError(path, ERROR_ACCESS_DENIED);
  }

  // The temporary file's name is longer than the report's may be, so both are
  // addressed in the long-path form. Its folder is the target's, up to the
  // last backslash.
  const std::wstring longPath = LongPathForm(absolute);
  std::wstring tempPath;
  CreatedFile createdTemp;  // before the handle, which must close first
  UniqueFile temp = CreateUniqueFile(FolderOf(longPath), L"tmp", tempPath);
  if (!temp) raiseCreateError(path, GetLastError());
  createdTemp.track(tempPath);
  if (!writeAll(temp.get(), bytes) || !FlushFileBuffers(temp.get()) || !CloseHandle(temp.release()))
    throw EWriteError(kWriteErrorMessage);
  target.reset();
  const DWORD failure = existed ? ReplaceKeeping(longPath, tempPath) : MoveIntoPlace(tempPath, longPath);
  if (failure != 0) raiseCreateError(path, failure);
  createdTemp.keep();
}

}  // namespace vcl
