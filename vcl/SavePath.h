// SavePath: what a save target's path names and where its temporary files go.
// Declares:
//   SaveTarget        a disk file, a device, or an alternate stream of a file
//   ClassifySaveTarget  which of them an absolute path names
//   FolderOf          the folder part of a path, up to its last backslash
//   LongPathForm      an absolute path in the form without the MAX_PATH limit
#pragma once

#include <string>

namespace vcl {

enum class SaveTarget {
  File,    // a file in a folder: written beside it and swapped in
  Device,  // \\.\NAME (NUL, COM1, ...): nothing can be created beside it
  Stream,  // file:stream: a temporary stream could never be renamed to it
};

// absolute: as GetFullPathNameW gives it (a DOS device name such as NUL.txt
// already turned into \\.\NUL).
SaveTarget ClassifySaveTarget(const std::wstring& absolute);

// Everything up to and including the last backslash; empty when there is
// none. A colon is no separator here: after it comes a stream name.
std::wstring FolderOf(const std::wstring& path);

// \\?\ before a drive path, \\?\UNC\ for a UNC path; paths already in the
// \\?\ or \\.\ namespace stay as they are.
std::wstring LongPathForm(const std::wstring& absolute);

}  // namespace vcl
