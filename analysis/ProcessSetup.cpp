#include "ProcessSetup.h"

#include <windows.h>

#include "PathVariable.h"

void PrepareProcess() {
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  // Libraries loaded later (the engine and what it loads) are never taken
  // from the current folder, which a batch file may point anywhere. Under
  // Wine an empty folder name counts as none set: only Windows drops the
  // current folder here.
  SetDllDirectoryW(L"");
  RemoveRelativePathEntries();
}
