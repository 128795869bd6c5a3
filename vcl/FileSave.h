// FileSave: writing a whole file so that a failure loses nothing. Declares:
//   WriteFileReplacing   writes bytes to a file, replacing it only when done
//   CreateErrorMessage   the EFCreateError text for a path and an error code
#pragma once

#include <string>

namespace vcl {

// Creates or replaces path with bytes. The file is opened exclusively first, so
// every reason it cannot be created (missing folder, invalid or too long name,
// a folder, access denied, read-only, hidden or system file, open elsewhere)
// raises EFCreateError before anything is written. The bytes go to a temporary
// file in the same folder, which replaces the file once completely written;
// a failed write raises EWriteError and leaves an existing file as it was.
// A target that is no disk file (a device such as NUL, or a pipe) is written
// straight.
void WriteFileReplacing(const std::wstring& path, const std::string& bytes);

// "ファイル "<path made absolute>" を作成できません。<system text for error>"
std::wstring CreateErrorMessage(const std::wstring& path, unsigned long error);

}  // namespace vcl
