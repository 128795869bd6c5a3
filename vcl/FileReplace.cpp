#include "FileReplace.h"

#include <windows.h>

#include "BusyRetry.h"
#include "SavePath.h"
#include "TemporaryFile.h"

namespace vcl {

namespace {

// Errors that say ReplaceFileW has nothing to work on, or no way to do it;
// the old file is untouched.
bool cannotApply(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// One ReplaceFileW. When it stopped after moving the old file to the backup
// name, the old file is moved back and the result is that of a replacement
// that could not be moved; stranded is set when even that fails.
DWORD replaceOnce(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup,
                  bool& stranded) {
  if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr))
    return 0;
  const DWORD error = GetLastError();
  if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return error;
  if (MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  stranded = true;
  return error;
}

}  // namespace

unsigned long MoveIntoPlace(const std::wstring& source, const std::wstring& target) {
  return RetryWhileBusy([&]() -> DWORD {
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : GetLastError();
  });
}

unsigned long ReplaceKeeping(const std::wstring& target, const std::wstring& replacement) {
  // The backup name is reserved by an empty file, which ReplaceFileW replaces
  // with the old one; it goes when the save is done.
  CreatedFile backupFile;
  std::wstring backup;
  if (!CreateUniqueFile(FolderOf(target), L"bak", backup)) return MoveIntoPlace(replacement, target);
  backupFile.track(backup);

  bool stranded = false;
  const DWORD error = RetryWhileBusy([&] { return replaceOnce(target, replacement, backup, stranded); });
  if (error == 0) {
    // The old file, now under the backup name, may still be held a moment.
    RetryWhileBusy([&]() -> DWORD { return DeleteFileW(backup.c_str()) ? 0 : GetLastError(); });
    return 0;
  }
  if (stranded) {
    // The backup is now the only copy of the old file.
    backupFile.keep();
    return error;
  }
  if (cannotApply(error)) return MoveIntoPlace(replacement, target);
  return error;
}

}  // namespace vcl
