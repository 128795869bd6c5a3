// The least a program with a box does: load user32 and make one hidden
// window of a system class. Under Wine that is most of a start's cost;
// scripts/bench-run.sh shows this second baseline beside the empty program.
// Without a display Wine refuses the window, so its outcome is not the exit
// code: the attempt is what is measured.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                                nullptr);
  if (window != nullptr) DestroyWindow(window);
  return 0;
}
