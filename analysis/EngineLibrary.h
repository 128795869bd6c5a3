// EngineLibrary: loading the engine and looking up its exports. Declares:
//   LoadEngineLibrary    finds and loads qrn.dll, the current folder excluded
//   LookUpEntryPoints    fills EngineEntryPoints from a loaded library
//   CheckEngine          the message of the first failed check, or null
#pragma once

#include "UniqueHandle.h"

vcl::UniqueModule LoadEngineLibrary();
void LookUpEntryPoints(HMODULE library);
// Tests, in order: GetDllVersion present; Unicode present; Unicode() == 1;
// the six functions the run calls present. Calls Unicode() under the guard.
const wchar_t* CheckEngine();
