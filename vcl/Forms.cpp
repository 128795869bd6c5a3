/*
 * Implements the application object and forms. A form's constructor finds the RCDATA resource
 * named after its class, parses it with ReadFormStream and copies position, client size, caption,
 * centring, border icons and the OnCreate handler into fields. The window itself is made only when
 * Handle or Show first needs it. CreateForm calls AfterConstruction to fire OnCreate, and an
 * Exception from it goes to HandleException, which shows the box, sets ExitCode and calls
 * Terminate. Terminate posts the quit message when user32 is loaded; otherwise it records the
 * request, so Run returns without ever loading user32.
 */
#include "Forms.h"

#include <cwctype>

#include "CommandLine.h"
#include "FormStream.h"
#include "System.h"
#include "User32.h"

namespace vcl {

// Stays 0 unless HandleException sets it to kExitCodeFailed.
int ExitCode = 0;

namespace {

TApplication applicationInstance;

// Gives fallback when the property is absent or stored as another kind, so a Left held as an
// identifier yields 0.
int integerProperty(const FormObject& object, const wchar_t* name, int fallback) {
  const FormValue* v = object.find(name);
  return v && v->kind == FormValue::Kind::Integer ? static_cast<int>(v->integer) : fallback;
}

// False for a null value or a non-Set kind, so a form without BorderIcons adds no styles.
bool hasSetMember(const FormValue* v, const wchar_t* member) {
  if (!v || v->kind != FormValue::Kind::Set) return false;
  for (const auto& m : v->set)
    if (m == member) return true;
  return false;
}

}  // namespace

TApplication* Application = &applicationInstance;

std::wstring ExceptionBoxText(const Exception& e) {
  std::wstring text = e.Message();
  // The deepest non-empty message wins; an empty inner message keeps the text found above it.
  for (const Exception* inner = e.InnerException(); inner; inner = inner->InnerException())
    if (!inner->Message().empty()) text = inner->Message();
  // For example, "Disk full" ends in 'l' and gets a full stop, while "Failed." and "(x)" do not,
  // since '.' and ')' are not above '.'.
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

TForm::TForm(TApplication* owner, const TFormClass& formClass) : owner_(owner), className_(formClass.className) {
  loadResource(formClass);
}

TForm::~TForm() {
  // Only a window that was actually created is destroyed.
  if (handle_) User32().DestroyWindow(handle_);
}

HWND TForm::Handle() {
  if (!handle_) createWindow();
  return handle_;
}

void TForm::loadResource(const TFormClass& formClass) {
  std::wstring resourceName = formClass.className;
  // Resource names are upper-cased, so class TMainForm looks up TMAINFORM.
  for (wchar_t& c : resourceName) c = static_cast<wchar_t>(std::towupper(c));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, resourceName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  // A failure to find, load or lock the resource ends in this one Exception, and the form is never
  // constructed.
  if (!data) throw Exception(L"リソース " + resourceName + L" が見つかりません");
  // SizeofResource bounds the parse; a damaged stream throws from here.
  FormObject object = ReadFormStream(static_cast<const uint8_t*>(data), SizeofResource(module, info));

  left_ = integerProperty(object, L"Left", 0);
  top_ = integerProperty(object, L"Top", 0);
  clientWidth_ = integerProperty(object, L"ClientWidth", 0);
  clientHeight_ = integerProperty(object, L"ClientHeight", 0);
  if (const FormValue* v = object.find(L"Caption")) caption_ = v->text;
  // Any other Position value, or one not stored as text, leaves centring off.
  if (const FormValue* v = object.find(L"Position")) centreOnDesktop_ = v->text == L"poDesktopCenter";
  const FormValue* icons = object.find(L"BorderIcons");
  // Each listed icon adds its style to the default overlapped, caption and thick-frame style.
  if (hasSetMember(icons, L"biSystemMenu")) style_ |= WS_SYSMENU;
  if (hasSetMember(icons, L"biMinimize")) style_ |= WS_MINIMIZEBOX;
  if (hasSetMember(icons, L"biMaximize")) style_ |= WS_MAXIMIZEBOX;

  // Handlers are bound by the method name the resource stores.
  if (const FormValue* v = object.find(L"OnCreate")) {
    // Every published method is scanned, so with duplicate names the last match is bound.
    for (size_t i = 0; i < formClass.methodCount; ++i)
      if (v->text == formClass.methods[i].name) onCreate_ = formClass.methods[i].method;
    // A handler the resource names but the class does not publish is an error.
    if (!onCreate_) throw Exception(L"メソッド " + v->text + L" が見つかりません");
  }
}

void TForm::createWindow() {
  const User32Functions& user = User32();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  // The window class is registered once per process under the form's class name, and later forms
  // of that class reuse it.
  if (!user.GetClassInfoExW(instance, className_, &wc)) {
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = user.LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className_;
    wc.hIcon = user.LoadIconW(instance, L"MAINICON");
    user.RegisterClassExW(&wc);
  }
  // AdjustWindowRectEx grows the stored client size into the outer window size for style_.
  RECT frame = {0, 0, clientWidth_, clientHeight_};
  user.AdjustWindowRectEx(&frame, style_, FALSE, 0);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (centreOnDesktop_) {
    // This overrides the stored Left and Top; for example, a 1920-wide screen and a 400-wide
    // window give a left of 760.
    left_ = (user.GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top_ = (user.GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  // Created without WS_VISIBLE: the window stays hidden unless Show is called.
  handle_ = user.CreateWindowExW(0, className_, caption_.c_str(), style_, left_, top_, width, height, nullptr,
                                 nullptr, instance, nullptr);
}

// Every message goes to the default procedure.
LRESULT CALLBACK TForm::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return User32().DefWindowProcW(hwnd, msg, wp, lp);
}

void TForm::AfterConstruction() {
  // Only Exception and its subclasses are caught; anything else propagates out of CreateForm.
  if (!onCreate_) return;
  try {
    (this->*onCreate_)(this);
  } catch (const Exception& e) {
    owner_->HandleException(e);
  }
}

void TForm::Show() {
  // Handle creates the window on first use; when creation fails it is null and nothing is shown.
  if (HWND window = Handle()) User32().ShowWindow(window, SW_SHOW);
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {}

void TApplication::Run() {
  if (ShowMainForm && mainForm_) mainForm_->Show();
  // Nothing has used the windowing system, so no message can be waiting.
  if (quitRequested_ && !User32InProcess()) return;
  const User32Functions& user = User32();
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
  while (user.GetMessageW(&msg, nullptr, 0, 0) > 0) {
    user.TranslateMessage(&msg);
    user.DispatchMessageW(&msg);
  }
}

void TApplication::Terminate() {
  // Checks for user32 without loading it, so a run that terminates before any box stays out of the
  // windowing system.
  if (User32InProcess())
    User32().PostQuitMessage(0);
  else
    quitRequested_ = true;
}

void TApplication::ShowException(const Exception& e) {
  std::wstring text = ExceptionBoxText(e);
  User32().MessageBoxW(nullptr, text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(const Exception& e) {
  ShowException(e);
  // Set after the box is closed and before Terminate.
  ExitCode = kExitCodeFailed;
  Terminate();
}

std::wstring TApplication::ExeName() const { return ParamStr(0); }

}  // namespace vcl
