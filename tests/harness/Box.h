// What a test sees of a box: the Box record and reading one from its window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace harness {

// The icon a box shows.
enum class IconKind { None, Stop, Other };

// One box as it was on screen when the harness pressed OK.
struct Box {
  std::wstring className;           // window class, "#32770" for dialogs
  std::wstring caption;             // window text
  std::vector<std::wstring> texts;  // every non-empty static text, in child order
  IconKind icon = IconKind::None;   // from the first icon static, None when there is none
  std::vector<std::wstring> buttons;  // button texts, in child order
};

// Reads the box shown by window (a top-level window of another process).
Box readBox(HWND window);

// "none", "stop" or "other".
const char* iconName(IconKind icon);

// The box's texts joined with LF between them, for messages and printing.
std::wstring joinedText(const Box& box);

}  // namespace harness
