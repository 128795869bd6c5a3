// Forms: the application object and forms. Declares:
//   TObject            root of the event senders
//   TForm              a top-level form whose properties come from its form
//                      resource; fires OnCreate once construction is complete
//   TPublishedMethod   a handler a form's resource can bind to by name
//   TApplication       the application: forms, message loop, exception box
//   Application        the one application object
//   ExceptionBoxText   the text the exception box shows for an exception
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "SysUtils.h"

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

class TForm;
class TApplication;

using TNotifyMethod = void (TForm::*)(TObject* sender);

// A method a form publishes so that its resource can name it as a handler.
struct TPublishedMethod {
  const wchar_t* name;
  TNotifyMethod method;
};

// What a form class tells its base: its name (which names its resource, in
// capitals) and its published handlers.
struct TFormClass {
  const wchar_t* className;
  const TPublishedMethod* methods;
  size_t methodCount;
};

class TForm : public TObject {
 public:
  TForm(TApplication* owner, const TFormClass& formClass);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Called by TApplication::CreateForm once the most derived constructor has
  // finished: fires OnCreate. An Exception from the handler is shown in the
  // exception box and the application is asked to terminate.
  void AfterConstruction();
  // Makes the form visible (never done for a hidden main form).
  void Show();
  // The form's window, created hidden on first use: a form that is never
  // shown or asked for its handle needs no window at all.
  HWND Handle();

 private:
  void loadResource(const TFormClass& formClass);
  void createWindow();
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);

  TApplication* owner_;
  const wchar_t* className_;
  HWND handle_ = nullptr;
  TNotifyMethod onCreate_ = nullptr;
  std::wstring caption_;
  int left_ = 0, top_ = 0, clientWidth_ = 0, clientHeight_ = 0;
  bool centreOnDesktop_ = false;
  DWORD style_ = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
};

class TApplication {
 public:
  TApplication();
  ~TApplication();

  // Prepares the application for CreateForm and Run.
  void Initialize();
  // Constructs a form of class T, stores it in reference before its OnCreate
  // fires, and makes the first form created the main form once OnCreate is done.
  template <class T>
  void CreateForm(T*& reference) {
    forms_.push_back(std::make_unique<T>(this));
    T* form = static_cast<T*>(forms_.back().get());
    reference = form;
    form->AfterConstruction();
    if (mainForm_ == nullptr) mainForm_ = form;
  }
  // Runs the message loop until the quit message; shows the main form first
  // only when ShowMainForm is true.
  void Run();
  // Posts the quit message; the loop ends when it takes it. Before the
  // windowing system is in use there is no queue: the request is kept and Run
  // ends at once.
  void Terminate();
  // The stop-icon box with the exception's text (ExceptionBoxText).
  void ShowException(const Exception& e);
  // Shows the exception, marks the run as failed, and asks to terminate.
  void HandleException(const Exception& e);
  // Full path of the running executable.
  std::wstring ExeName() const;

  bool MainFormOnTaskBar = false;
  bool ShowMainForm = true;
  std::wstring Title;

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  bool quitRequested_ = false;
};

extern TApplication* Application;

// The message of e, replaced by each non-empty message down its chain of inner
// exceptions, then a "." appended when the text ends in a character above ".".
std::wstring ExceptionBoxText(const Exception& e);

}  // namespace vcl
