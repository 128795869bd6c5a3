// FileReplace: putting a completely written file in the place of its target.
// Declares:
//   ReplaceKeeping   over an existing target, keeping what the old file had
//   MoveIntoPlace    renaming onto the target, replacing whatever has its name
// Both try again while another program holds one of the files (BusyRetry.h)
// and return 0 on success, else the system error, the target as it was.
#pragma once

#include <string>

namespace vcl {

// ReplaceFileW: the target keeps its ACL, owner, creation time and alternate
// streams. The old file passes through a backup name beside the target, so
// that a replace that stops half-way can put it back. Where ReplaceFileW
// cannot apply (the target has gone, the file system lacks it), the
// replacement is renamed onto the target instead. Paths in the long-path form.
unsigned long ReplaceKeeping(const std::wstring& target, const std::wstring& replacement);

// MoveFileExW with replace and write-through: a symbolic link at target is
// itself replaced, never followed.
unsigned long MoveIntoPlace(const std::wstring& source, const std::wstring& target);

}  // namespace vcl
