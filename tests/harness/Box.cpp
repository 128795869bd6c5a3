/*
 * Reads a dialog window of another process into a Box. It takes the class name and caption, then
 * walks the window's visible children: static controls give texts or the icon, and buttons give
 * button texts. Window text is fetched with timed cross-process messages. The icon kind is judged
 * from the screen pixels under the icon control. readBox passes its Box to the enumeration
 * callback inside a Collector sent as the LPARAM.
 */
#include "Box.h"

namespace harness {
namespace {

constexpr int kClassCapacity = 256;
constexpr UINT kMessageTimeoutMs = 2000;
constexpr size_t kTextCapacity = 65536;

std::wstring classOf(HWND window) {
  wchar_t name[kClassCapacity] = {};
  GetClassNameW(window, name, kClassCapacity);
  return name;
}

// WM_GETTEXT is marshalled across processes; a timeout keeps a hung box from
// hanging the test.
std::wstring textOf(HWND window) {
  DWORD_PTR length = 0;
  // A zero length, a failed or timed-out query, or a length of 65536 or more all give an empty
  // string without asking for the text.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                           &length) ||
      length == 0 || length >= kTextCapacity)
    return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_ABORTIFHUNG, kMessageTimeoutMs, &got))
    return {};
  // got is the count of characters copied, without the terminator. With a length of 5, the buffer
  // holds 6 and got is 5, so the string is cut to 5; a got that is not below the buffer size
  // empties it.
  text.resize(got < text.size() ? got : 0);
  return text;
}

// Icon handles are per process, so the stop icon is told by its colour: its
// face is red, while the information, question and warning icons are blue or
// yellow.
IconKind classifyIcon(HWND iconStatic) {
  DWORD_PTR icon = 0;
  SendMessageTimeoutW(iconStatic, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &icon);
  RECT rect;
  if (!icon || !IsWindowVisible(iconStatic) || !GetWindowRect(iconStatic, &rect)) return IconKind::None;
  HDC screen = GetDC(nullptr);
  int red = 0, other = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      COLORREF c = GetPixel(screen, x, y);
      int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // For example, a pixel (200,30,30) counts as red, (30,60,200) and (220,200,40) count as
      // other, and white or grey pixels count as neither.
      if (r > 150 && g < 100 && b < 100) {
        ++red;
      } else if ((b > 150 && r < 100) || (r > 150 && g > 150 && b < 100)) {
        ++other;
      }
    }
  }
  ReleaseDC(nullptr, screen);
  // Ties go to Other, so an icon with no pixels of either kind is not reported as Stop.
  return red > other ? IconKind::Stop : IconKind::Other;
}

// Carries the Box through EnumChildWindows' LPARAM to collectChild.
struct Collector {
  Box* box;
};

BOOL CALLBACK collectChild(HWND child, LPARAM param) {
  Box& box = *reinterpret_cast<Collector*>(param)->box;
  if (!IsWindowVisible(child)) return TRUE;
  std::wstring cls = classOf(child);
  LONG style = GetWindowLongW(child, GWL_STYLE);
  if (_wcsicmp(cls.c_str(), L"Static") == 0) {
    if ((style & SS_TYPEMASK) == SS_ICON) {
      // Only the first icon static is classified; any later one is skipped once icon is set.
      if (box.icon == IconKind::None) box.icon = classifyIcon(child);
    } else {
      std::wstring text = textOf(child);
      if (!text.empty()) box.texts.push_back(text);
    }
  } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
    // Buttons are kept even when their text is empty, so their count matches the visible buttons.
    box.buttons.push_back(textOf(child));
  }
  return TRUE;
}

}  // namespace

Box readBox(HWND window) {
  Box box;
  box.className = classOf(window);
  box.caption = textOf(window);
  Collector collector{&box};
  // EnumChildWindows also visits grandchildren, so controls nested in inner panes are collected
  // too.
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&collector));
  return box;
}

const char* iconName(IconKind icon) {
  switch (icon) {
    case IconKind::None: return "none";
    case IconKind::Stop: return "stop";
    case IconKind::Other: return "other";
  }
  return "?";
}

std::wstring joinedText(const Box& box) {
  std::wstring joined;
  for (const std::wstring& text : box.texts) {
    if (!joined.empty()) joined += L'\n';
    joined += text;
  }
  return joined;
}

}  // namespace harness
