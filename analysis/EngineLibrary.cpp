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

// Empty when the call fails: the folder is then passed over.
std::wstring systemFolder(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  UINT n = get(buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring pathVariable() {
  DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(n, L'\0');
  if (n == 0 || GetEnvironmentVariableW(L"PATH", &path[0], n) != n - 1) return std::wstring();
  path.resize(n - 1);
  return path;
}

// The load flags for the engine: its own imports are looked for beside it.
// Where the system has the search flags (Windows 8, and 7 and Vista with
// their loader update), they also keep the current folder and PATH out;
// elsewhere the process's DLL folder setting keeps the current folder out.
DWORD engineLoadFlags() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel && GetProcAddress(kernel, "AddDllDirectory"))
    return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  return LOAD_WITH_ALTERED_SEARCH_PATH;
}

}  // namespace

std::vector<std::wstring> EngineSearchFolders(const std::wstring& exeFolder, const std::wstring& systemDir,
                                              const std::wstring& windowsDir, const std::wstring& path) {
  std::vector<std::wstring> folders;
  // A failed look-up gives an empty folder and a relative one depends on the
  // current folder: either would lead the search back to the current folder.
  auto add = [&](const std::wstring& entry) {
    if (isAbsolute(entry)) folders.push_back(asFolder(entry));
  };
  add(exeFolder);
  add(systemDir);
  add(windowsDir);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    add(path.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

void RemoveCurrentFolderFromDllSearch() { SetDllDirectoryW(L""); }

vcl::UniqueModule LoadEngineLibrary() {
  // The folders are searched in the system's order for a bare name, except the
  // current folder: a qrn.dll planted beside a media file or in a batch file's
  // working folder must never be loaded.
  const std::vector<std::wstring> folders =
      EngineSearchFolders(vcl::ExtractFilePath(vcl::ParamStr(0)), systemFolder(GetSystemDirectoryW),
                          systemFolder(GetWindowsDirectoryW), pathVariable());
  // The engine's imports are looked for in its own folder first, and never in
  // the current folder.
  const DWORD loadFlags = engineLoadFlags();
  for (const std::wstring& folder : folders) {
    const std::wstring path = folder + kEngineFileName;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    // The engine's DllMain runs inside the load, and the loader hides a fault
    // there by failing the load: a fault seen during a failed load is the
    // engine's, shown like a fault in any other call.
    engine_guard::Fault fault;
    bool faulted = false;
    HMODULE module = witnessedCall(
        [&] {
          return guardedCall([&] { return LoadLibraryExW(path.c_str(), nullptr, loadFlags); });
        },
        nullptr, fault, faulted);
    if (module) return vcl::UniqueModule(module);
    if (faulted) throw EEngineFault(engine_guard::describeFault(fault));
  }
  return vcl::UniqueModule();
}

void UnloadEngineLibrary(vcl::UniqueModule library) {
  HMODULE module = library.release();
  if (!module) return;
  // The loader hides a fault in the engine's DllMain here too, and unloads
  // it all the same: a fault raised in the engine's own code is shown.
  engine_guard::Fault fault;
  bool faulted = false;
  witnessedCall([&] { return guardedCall([&] { return FreeLibrary(module); }); }, module, fault, faulted);
  if (faulted) throw EEngineFault(engine_guard::describeFault(fault));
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
