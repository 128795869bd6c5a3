#include "EngineLibrary.h"

#include <string>
#include <vector>

#include "CommandLine.h"
#include "EngineGuard.h"
#include "EngineInterface.h"
#include "FaultWitness.h"
#include "PathVariable.h"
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

// Empty when the call fails: the folder is then passed over.
std::wstring systemFolder(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  UINT n = get(buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The load flags for the engine: its own imports are looked for beside it.
// Where the system has the search flags (Windows 8, and 7 and Vista with
// their loader update), they also keep the current folder and PATH out;
// elsewhere the process's DLL folder setting keeps the current folder out,
// and PATH holds only absolute folders (PrepareProcess).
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
    if (IsAbsolutePath(entry)) folders.push_back(asFolder(entry));
  };
  add(exeFolder);
  add(systemDir);
  add(windowsDir);
  for (const std::wstring& entry : PathEntries(path)) add(entry);
  return folders;
}

vcl::UniqueModule LoadEngineLibrary() {
  // The folders are searched in the system's order for a bare name, except the
  // current folder: a qrn.dll planted beside a media file or in a batch file's
  // working folder must never be loaded.
  const std::vector<std::wstring> folders =
      EngineSearchFolders(vcl::ExtractFilePath(vcl::ParamStr(0)), systemFolder(GetSystemDirectoryW),
                          systemFolder(GetWindowsDirectoryW), ProcessPath());
  // The engine's imports are looked for in its own folder first, and never in
  // the current folder.
  const DWORD loadFlags = engineLoadFlags();
  for (const std::wstring& folder : folders) {
    // In the form the loader records, so that the load watch knows the module.
    const std::wstring path = vcl::ExpandFileName(folder + kEngineFileName);
    if (!isFile(path)) continue;
    // The engine's DllMain runs inside the load, and the loader hides a fault
    // there by failing the load: a fault of the engine's own code seen during
    // a failed load is shown like a fault in any other call. Like the
    // system's search, this one stops at the first qrn.dll, loaded or not.
    engine_guard::Fault fault;
    bool faulted = false;
    engine_guard::WatchedModule engine;
    engine.path = path.c_str();
    HMODULE module = witnessedCall([&] { return LoadLibraryExW(path.c_str(), nullptr, loadFlags); }, engine,
                                   fault, faulted);
    if (!module && faulted) throw EEngineFault(fault);
    return vcl::UniqueModule(module);
  }
  return vcl::UniqueModule();
}

void UnloadEngineLibrary(vcl::UniqueModule library) {
  HMODULE module = library.release();
  if (!module) return;
  // The loader hides a fault in the engine's DllMain here too, and unloads
  // it all the same: a fault of the engine's own code that it does not
  // handle itself is shown.
  engine_guard::Fault fault;
  bool faulted = false;
  engine_guard::WatchedModule engine;
  engine.module = module;
  witnessedCall([&] { return FreeLibrary(module); }, engine, fault, faulted);
  if (faulted) throw EEngineFault(fault);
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
