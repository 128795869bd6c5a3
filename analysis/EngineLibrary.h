// EngineLibrary: loading the engine and looking up its exports. Declares:
//   EngineSearchFolders  where qrn.dll is looked for
//   LoadEngineLibrary    finds and loads qrn.dll, the current folder excluded
//   UnloadEngineLibrary  unloads it
//   LookUpEntryPoints    fills EngineEntryPoints from a loaded library
//   CheckEngine          the message of the first failed check, or null
#pragma once

#include <string>
#include <vector>

#include "UniqueHandle.h"

// The folders searched for qrn.dll, in order, each ending with a backslash:
// the executable's folder, the system folder, the Windows folder and the
// entries of path (the PATH variable). Empty and relative entries are left
// out, whatever their source.
std::vector<std::wstring> EngineSearchFolders(const std::wstring& exeFolder, const std::wstring& systemDir,
                                              const std::wstring& windowsDir, const std::wstring& path);
// Loads the first qrn.dll of the search folders, and only that one, as the
// system's own search would; empty when there is none or it does not load. A
// fault of the engine's own code while it loads raises EEngineFault.
vcl::UniqueModule LoadEngineLibrary();
// Unloads the engine; a fault of the engine's own code while it unloads that
// the engine does not handle itself raises EEngineFault.
void UnloadEngineLibrary(vcl::UniqueModule library);
void LookUpEntryPoints(HMODULE library);
// Tests, in order: GetDllVersion present; Unicode present; Unicode() == 1;
// the six functions the run calls present. Calls Unicode() under the guard.
const wchar_t* CheckEngine();
