// FileSave: writing a whole file so that a failure loses nothing. Declares:
//   WriteFileReplacing   writes bytes to a file, replacing it only when done
//   CreateErrorMessage   the EFCreateError text for a path and an error code
#pragma once

#include <string>

namespace vcl {

// Creates or replaces path with bytes. An existing file is opened exclusively
// first (trying again for a while when another program holds it), so every
// reason it cannot be replaced (invalid or too long name, a folder, access
// denied, read-only, hidden or system file, open elsewhere) raises
// EFCreateError before anything is written. The bytes go to a temporary file
// in the target's folder, which then takes the target's place (ReplaceKeeping
// over an existing file, a rename onto a missing one); a failed write raises
// EWriteError, a failed replace EFCreateError with the system's reason, and
// either leaves an existing file as it was. Nothing is created at the target
// before that, so a dangling link is replaced, not followed. A target that is
// no disk file (a device such as NUL, or a pipe) or an alternate stream
// (file:stream) is written straight.
void WriteFileReplacing(const std::wstring& path, const std::string& bytes);

// "ファイル "<path made absolute>" を作成できません。<system text for error>"
std::wstring CreateErrorMessage(const std::wstring& path, unsigned long error);

}  // namespace vcl
