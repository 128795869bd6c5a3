/*
 * Resolves each windowing function by name from user32, which is loaded on first use, so a process
 * that never calls User32 never loads it. load binds all fifteen pointers and throws if the
 * library or any one of them is missing. User32 caches the result in a function-local static.
 * User32InProcess only asks whether the library is already present.
 */
#include "User32.h"

#include "SysUtils.h"
#include "UniqueHandle.h"

namespace vcl {

namespace {

template <class Proc>
bool bind(HMODULE module, const char* name, Proc& slot) {
  // The cast through void* turns GetProcAddress's generic pointer into the declared function type.
  slot = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return slot != nullptr;
}

User32Functions load() {
  // Kept loaded for the life of the process.
  static UniqueModule module(LoadLibraryW(L"user32.dll"));
  User32Functions f = {};
  HMODULE m = module.get();
  // The && chain stops at the first missing function, and any gap makes complete false.
  bool complete = m && bind(m, "AdjustWindowRectEx", f.AdjustWindowRectEx) &&
                  bind(m, "CreateWindowExW", f.CreateWindowExW) && bind(m, "DefWindowProcW", f.DefWindowProcW) &&
                  bind(m, "DestroyWindow", f.DestroyWindow) && bind(m, "DispatchMessageW", f.DispatchMessageW) &&
                  bind(m, "GetClassInfoExW", f.GetClassInfoExW) && bind(m, "GetMessageW", f.GetMessageW) &&
                  bind(m, "GetSystemMetrics", f.GetSystemMetrics) && bind(m, "LoadCursorW", f.LoadCursorW) &&
                  bind(m, "LoadIconW", f.LoadIconW) && bind(m, "MessageBoxW", f.MessageBoxW) &&
                  bind(m, "PostQuitMessage", f.PostQuitMessage) && bind(m, "RegisterClassExW", f.RegisterClassExW) &&
                  bind(m, "ShowWindow", f.ShowWindow) && bind(m, "TranslateMessage", f.TranslateMessage);
  if (!complete) throw Exception(L"user32.dll を読み込めません");
  return f;
}

}  // namespace

const User32Functions& User32() {
  // The static is initialised once; if load throws, the next call tries again.
  static const User32Functions functions = load();
  return functions;
}

// GetModuleHandleW neither loads the library nor adds a reference, so asking never starts the
// windowing system.
bool User32InProcess() { return GetModuleHandleW(L"user32.dll") != nullptr; }

}  // namespace vcl
