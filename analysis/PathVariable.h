// PathVariable: the PATH list, and the part of it the process keeps.
// Declares:
//   IsAbsolutePath           a drive with a separator, or a UNC path
//   ProcessPath              the process's PATH value
//   PathEntries              the entries of a PATH value, empty ones included
//   AbsolutePathEntries      a PATH value without its empty and relative entries
//   RemoveRelativePathEntries  applies that to the process's own PATH
#pragma once

#include <string>
#include <vector>

// True for "X:\..." or "X:/..." and "\\server\...": a path that does not
// depend on the current folder or the current drive.
bool IsAbsolutePath(const std::wstring& path);

// The process's PATH; empty when it is not set.
std::wstring ProcessPath();

// The entries between semicolons, in order: "a;;b" gives "a", "", "b".
std::vector<std::wstring> PathEntries(const std::wstring& path);

// path with only its absolute entries (a quoted one judged without its
// quotes), joined by semicolons in their order.
std::wstring AbsolutePathEntries(const std::wstring& path);

// Rewrites the process's PATH to its absolute entries, or removes it when
// none is left: a relative entry would lead the loader to the current folder
// or wherever it points from there.
void RemoveRelativePathEntries();
