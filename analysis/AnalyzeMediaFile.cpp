#include "AnalyzeMediaFile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "AnsiText.h"
#include "Classes.h"
#include "Dialogs.h"
#include "EngineGuard.h"
#include "EngineInterface.h"
#include "EngineLibrary.h"
#include "FencedBuffer.h"
#include "Forms.h"
#include "Report.h"
#include "RunSettings.h"
#include "SysUtils.h"
#include "System.h"

namespace {

constexpr size_t kProgramFolderUnits = 512;

// The run from the first engine call to InitFree, on a library that passed
// its checks. ReportList receives the lines; the report is saved before
// InitFree.
void runEngine(const wchar_t* mediaPath, vcl::TStringList& ReportList, char (&VersionLine)[kVersionLineSize]) {
  const EngineEntryPointTable& engine = EngineEntryPoints;
  EngineVersion = guardedCall([&] { return engine.GetDllVersion(); });

  wchar_t ProgramFolder[kProgramFolderUnits];
  wmemset(ProgramFolder, 0, 256);
  const std::wstring exeFolder = vcl::ExtractFilePath(vcl::Application->ExeName());
  wcsncpy(ProgramFolder, exeFolder.c_str(), kProgramFolderUnits - 1);
  ProgramFolder[kProgramFolderUnits - 1] = L'\0';

  // The request and the report text each end at a fence: an engine that
  // writes past either faults inside its call.
  Fenced<EngineRequest> request;
  wcsncpy(request->MediaPath, mediaPath, kMediaPathUnits - 1);
  request->Flags = AnalysisFlags;

  guardedCall([&] { return engine.SetPath(ProgramFolder); });
  guardedCall([&] { return engine.Init(); });
  guardedCall([&] { return engine.GetInfo(request.get()); });

  FencedBuffer reportText(kReportTextSize);
  char* ReportText = static_cast<char*>(reportText.data());
  guardedCall([&] { return engine.ReFormFull(request.get(), ReportText); });

  ReportList.SetText(ReportTextToWide(ReportText, kReportTextSize));
  ReportList.Insert(0, MediaFileName(mediaPath));

  guardedCall([&] { return engine.GetDllComment(request.get()); });

  const bool unicodeEdition = guardedCall([&] { return engine.Unicode(); }) == 1;
  FormatVersionLine(VersionLine, EngineVersion, unicodeEdition ? "Unicode" : "ANSI", request->EngineComment,
                    kEngineCommentSize);
  ReportList.Add(L"");
  ReportList.Add(vcl::AnsiToWide(VersionLine, std::strlen(VersionLine)));

  BuildOutputPath();
  ReportList.SaveToFile(OutputPath);

  guardedCall([&] { return engine.InitFree(); });
}

// A stack overflow leaves the thread's stack without its guard page, and the
// engine's DllMain would run at the process's end without a guard: after the
// box, the process ends without calling back into the engine.
[[noreturn]] void endAfterStackOverflow(const EEngineFault& fault) {
  vcl::Application->ShowException(fault);
  TerminateProcess(GetCurrentProcess(), vcl::kExitCodeFailed);
  std::abort();
}

}  // namespace

void AnalyzeMediaFile(const wchar_t* mediaPath) {
  vcl::TStringList ReportList;
  char VersionLine[kVersionLineSize];
  std::memset(VersionLine, 0, sizeof VersionLine);

  vcl::UniqueModule library = LoadEngineLibrary();
  if (!library) {
    vcl::ShowMessage(L"qrn.dllをロードできませんでした");
    std::exit(1);
  }
  LookUpEntryPoints(library.get());
  try {
    if (const wchar_t* problem = CheckEngine()) {
      vcl::ShowMessage(problem);
      vcl::ExitCode = vcl::kExitCodeFailed;
    } else {
      runEngine(mediaPath, ReportList, VersionLine);
    }
  } catch (const EEngineFault& fault) {
    // An engine that faulted may not survive its own unloading: it stays
    // loaded until the process ends.
    library.release();
    if (fault.Code() == EXCEPTION_STACK_OVERFLOW) endAfterStackOverflow(fault);
    throw;
  } catch (...) {
    library.release();
    throw;
  }
  UnloadEngineLibrary(std::move(library));
}
