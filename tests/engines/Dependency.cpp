// qrndep.dll: a library that a test engine imports. Loaded, it leaves
// qrndep-loaded.txt in the current folder, so a test can tell whether a copy
// planted there was loaded.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall QrnDependencyProbe() { return 1; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HANDLE marker = CreateFileW(L"qrndep-loaded.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  return TRUE;
}
