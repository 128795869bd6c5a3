#include "Dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include "Forms.h"
#include "UniqueHandle.h"
#include "User32.h"

namespace vcl {

namespace {

using TaskDialogIndirectProc = decltype(&TaskDialogIndirect);

// TaskDialogIndirect exists only in version 6 of the common controls, which
// the manifest selects; the loaded comctl32 stays for the process's life.
TaskDialogIndirectProc taskDialogIndirect() {
  static UniqueModule comctl(LoadLibraryW(L"comctl32.dll"));
  static TaskDialogIndirectProc proc =
      comctl ? reinterpret_cast<TaskDialogIndirectProc>(
                   reinterpret_cast<void*>(GetProcAddress(comctl.get(), "TaskDialogIndirect")))
             : nullptr;
  return proc;
}

}  // namespace

void ShowMessage(const std::wstring& text) {
  const std::wstring& title = Application->Title;
  if (TaskDialogIndirectProc show = taskDialogIndirect()) {
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    if (SUCCEEDED(show(&config, nullptr, nullptr, nullptr))) return;
  }
  User32().MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK);
}

}  // namespace vcl
