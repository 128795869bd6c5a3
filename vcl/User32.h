// User32: the windowing functions the class library calls, bound the first
// time one is needed. A batch run that shows no box never loads user32, so it
// never starts the windowing system and costs little more than starting a
// process. Declares:
//   User32Functions   one pointer per function, typed from its declaration
//   User32            the bound functions, loading user32 on first use
//   User32InProcess   whether user32 is loaded in the process at all
#pragma once

#include <windows.h>

namespace vcl {

struct User32Functions {
  decltype(&::AdjustWindowRectEx) AdjustWindowRectEx;
  decltype(&::CreateWindowExW) CreateWindowExW;
  decltype(&::DefWindowProcW) DefWindowProcW;
  decltype(&::DestroyWindow) DestroyWindow;
  decltype(&::DispatchMessageW) DispatchMessageW;
  decltype(&::GetClassInfoExW) GetClassInfoExW;
  decltype(&::GetMessageW) GetMessageW;
  decltype(&::GetSystemMetrics) GetSystemMetrics;
  decltype(&::LoadCursorW) LoadCursorW;
  decltype(&::LoadIconW) LoadIconW;
  decltype(&::MessageBoxW) MessageBoxW;
  decltype(&::PostQuitMessage) PostQuitMessage;
  decltype(&::RegisterClassExW) RegisterClassExW;
  decltype(&::ShowWindow) ShowWindow;
  decltype(&::TranslateMessage) TranslateMessage;
};

// Loads user32 on the first call; throws Exception when it cannot be loaded
// or lacks a function.
const User32Functions& User32();
// True when user32 is loaded in the process, by this layer or by anyone else.
bool User32InProcess();

}  // namespace vcl
