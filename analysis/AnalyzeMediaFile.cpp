#include "AnalyzeMediaFile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "AnsiText.h"
#include "Classes.h"
#include "Dialogs.h"
#include "EngineGuard.h"
#include "EngineInterface.h"
#include "EngineLibrary.h"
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

  // Large for the stack frame of one call; owned for the run.
  auto request = std::make_unique<EngineRequest>();
  std::memset(request.get(), 0, sizeof(EngineRequest));
  wcsncpy(request->MediaPath, mediaPath, kMediaPathUnits - 1);
  request->Flags = AnalysisFlags;

  guardedCall([&] { return engine.SetPath(ProgramFolder); });
  guardedCall([&] { return engine.Init(); });
  guardedCall([&] { return engine.GetInfo(request.get()); });

  char ReportText[kReportTextSize];
  std::memset(ReportText, 0, sizeof ReportText);
  guardedCall([&] { return engine.ReFormFull(request.get(), ReportText); });

  ReportList.SetText(ReportTextToWide(ReportText, sizeof ReportText));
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
  } catch (...) {
    // An engine that faulted may not survive its own unloading: it stays
    // loaded until the process ends.
    library.release();
    throw;
  }
  UnloadEngineLibrary(std::move(library));
}
