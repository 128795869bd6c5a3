// Program entry: sets up the application, creates the hidden main form (whose
// OnCreate does the whole job) and runs the message loop only until the quit
// message the job posted.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "Forms.h"
#include "ProcessSetup.h"
#include "System.h"
#include "Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace vcl;
  // Diagnostic lines reach standard output as printf formats them, with bare
  // line feeds, not translated to CR LF.
  if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
  PrepareProcess();
  try {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->Title = L"quorrin bat";
    Application->CreateForm(Form1);
    Application->ShowMainForm = false;
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
    ExitCode = kExitCodeFailed;
  } catch (...) {
    Application->ShowException(Exception(L""));
    ExitCode = kExitCodeFailed;
  }
  return ExitCode;
}
