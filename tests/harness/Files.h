// File helpers for tests that run programs under the Wine C: drive.
// Declares: ScratchFolder (a fresh folder, removed with its contents when the
// owner goes away), and small whole-file helpers.
#pragma once

#include <optional>
#include <string>

namespace harness {

// A new, empty folder C:\qbtests\<tag>-<pid>-<n>. Removed with everything in it
// by the destructor unless QB_KEEP is set in the environment (for debugging).
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's path, ending with a backslash.
  const std::wstring& path() const { return path_; }
  // path() followed by name.
  std::wstring operator/(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};

// Copies from to to, replacing to. False when the copy failed.
bool copyFile(const std::wstring& from, const std::wstring& to);

// Writes bytes as the whole file, replacing it. False on failure.
bool writeFileBytes(const std::wstring& path, const std::string& bytes);

// The whole file's bytes; nullopt when it cannot be opened.
std::optional<std::string> readFileBytes(const std::wstring& path);

// True when path names an existing file or folder.
bool pathExists(const std::wstring& path);

// Creates the folder (the parent must exist). True when it exists afterwards.
bool makeFolder(const std::wstring& path);

// Removes a folder with everything in it; missing folders are fine.
void removeTree(const std::wstring& path);

// A Unix path (/a/b) as Wine's Z: drive sees it (Z:\a\b); other paths unchanged.
std::wstring fromUnixPath(const std::wstring& path);

// The folder of the running executable, ending with a backslash.
std::wstring ownFolder();

}  // namespace harness
