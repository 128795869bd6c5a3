#include "EngineLibrary.h"

#include <string>
#include <vector>

#include "CommandLine.h"
#include "EngineGuard.h"
#include "EngineInterface.h"
#include "SysUtils.h"

EngineEntryPointTable EngineEntryPoints;
int32_t EngineVersion;

namespace {

template <class Proc>
void lookUp(HMODULE library, const char* name, Proc& slot) {
  slot = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const wchar_t kFunctionMissing[] = L"DLL中の関数のアドレスが取れません";
const wchar_t kEngineFileName[] = L"qrn.dll";

// A folder path ending with a backslash.
std::wstring asFolder(std::wstring path) {
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path;
}

// Absolute: a drive and a separator, or a UNC path.
bool isAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring systemFolder(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  UINT n = get(buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? asFolder(buffer) : std::wstring();
}

// The executable's folder, the system folder, the Windows folder, then the
// absolute entries of PATH.
std::vector<std::wstring> engineSearchFolders() {
  std::vector<std::wstring> folders;
  folders.push_back(vcl::ExtractFilePath(vcl::ParamStr(0)));
  folders.push_back(systemFolder(GetSystemDirectoryW));
  folders.push_back(systemFolder(GetWindowsDirectoryW));
  DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(n, L'\0');
  if (n > 0 && GetEnvironmentVariableW(L"PATH", &path[0], n) == n - 1) {
    path.resize(n - 1);
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(L';', start);
      if (end == std::wstring::npos) end = path.size();
      std::wstring entry = path.substr(start, end - start);
      if (isAbsolute(entry)) folders.push_back(asFolder(entry));
      start = end + 1;
    }
  }
  return folders;
}

}  // namespace

vcl::UniqueModule LoadEngineLibrary() {
  // The folders are searched in the system's order for a bare name, except the
  // current folder: a qrn.dll planted beside a media file or in a batch file's
  // working folder must never be loaded. Relative PATH entries would lead back
  // there, so they are passed over too.
  for (const std::wstring& folder : engineSearchFolders()) {
    const std::wstring path = folder + kEngineFileName;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // Altered search path: the engine's own imports resolve from its folder.
    if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
      return vcl::UniqueModule(module);
  }
  return vcl::UniqueModule();
}

void LookUpEntryPoints(HMODULE library) {
  EngineEntryPointTable& e = EngineEntryPoints;
  lookUp(library, "GetDllVersion", e.GetDllVersion);
  lookUp(library, "GetDllComment", e.GetDllComment);
  lookUp(library, "GetFileFormat", e.GetFileFormat);
  lookUp(library, "GetInfo", e.GetInfo);
  lookUp(library, "ReFormFull", e.ReFormFull);
  lookUp(library, "SetPath", e.SetPath);
  lookUp(library, "Init", e.Init);
  lookUp(library, "InitFree", e.InitFree);
  lookUp(library, "Unicode", e.Unicode);
}

const wchar_t* CheckEngine() {
  const EngineEntryPointTable& e = EngineEntryPoints;
  if (!e.GetDllVersion) return kFunctionMissing;
  if (!e.Unicode) return L"ANSI版DLLは使えません(DLL)";
  if (guardedCall([&] { return e.Unicode(); }) != 1) return L"ANSI版DLLは使えません(=0)";
  if (!e.SetPath || !e.Init || !e.GetInfo || !e.ReFormFull || !e.GetDllComment || !e.InitFree)
    return kFunctionMissing;
  return nullptr;
}
