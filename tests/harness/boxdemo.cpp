// A stand-in GUI program for the harness's own tests. The first argument picks
// what it does; it prints the second argument (if any) to standard output and
// exits with the third (default 0).
//   msgbox       MessageBoxW, MB_OK, no icon
//   stopbox      MessageBoxW, MB_OK | MB_ICONERROR
//   infobox      MessageBoxW, MB_OK | MB_ICONINFORMATION
//   taskdialog   a task dialog with one OK button and no icon
//   twoboxes     msgbox, then stopbox
//   window       a visible plain window, closed after two seconds
//   hang         sleeps without end
//   quiet        nothing but the output and the exit code
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kCaption[] = L"boxdemo";
constexpr wchar_t kText[] = L"一行目\n二行目";
constexpr UINT kWindowLifeMs = 2000;

void showTaskDialog() {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = kCaption;
  config.pszContent = kText;
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) DestroyWindow(window);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

void showPlainWindow() {
  WNDCLASSW cls{};
  cls.lpfnWndProc = plainProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"BoxDemoWindow";
  RegisterClassW(&cls);
  HWND window = CreateWindowW(cls.lpszClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              200, 100, nullptr, nullptr, cls.hInstance, nullptr);
  SetTimer(window, 1, kWindowLifeMs, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring mode = argc > 1 ? argv[1] : L"quiet";
  if (argc > 2) {
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, &bytes[0], n, nullptr, nullptr);
    std::fputs(bytes.c_str(), stdout);
    std::fflush(stdout);
  }
  if (mode == L"msgbox" || mode == L"twoboxes") MessageBoxW(nullptr, kText, kCaption, MB_OK);
  if (mode == L"stopbox" || mode == L"twoboxes") MessageBoxW(nullptr, kText, kCaption, MB_OK | MB_ICONERROR);
  if (mode == L"infobox") MessageBoxW(nullptr, kText, kCaption, MB_OK | MB_ICONINFORMATION);
  if (mode == L"taskdialog") showTaskDialog();
  if (mode == L"window") showPlainWindow();
  if (mode == L"hang") Sleep(INFINITE);
  return argc > 3 ? std::wcstol(argv[3], nullptr, 10) : 0;
}
