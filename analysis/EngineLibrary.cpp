#include "EngineLibrary.h"

#include "EngineGuard.h"
#include "EngineInterface.h"

EngineEntryPointTable EngineEntryPoints;
int32_t EngineVersion;

namespace {

template <class Proc>
void lookUp(HMODULE library, const char* name, Proc& slot) {
  slot = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const wchar_t kFunctionMissing[] = L"DLL中の関数のアドレスが取れません";

}  // namespace

vcl::UniqueModule LoadEngineLibrary() {
  // The executable's folder, the system folders and PATH are searched; the
  // current folder is not, so a qrn.dll planted beside a media file or in a
  // batch file's working folder is never loaded.
  SetDllDirectoryW(L"");
  return vcl::UniqueModule(LoadLibraryW(L"qrn.dll"));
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
