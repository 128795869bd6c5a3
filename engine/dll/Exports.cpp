// The nine exports of qrn.dll. Each one catches everything: a failure inside
// the engine becomes text in the report, never an exception in the caller.
#include <windows.h>

#include <cstring>
#include <string>

#include "AnsiText.h"
#include "EngineRequest.h"
#include "WinFile.h"
#include "core/Analyze.h"
#include "core/Formatter.h"

namespace {

using qrn::dll::EngineRequest;

// Major * 10000 + minor * 100 + patch: 1.0.0.
constexpr int kEngineVersion = 10000;
constexpr const char* kComment = "qrn open engine 1.0.0";
constexpr const char* kFailedText = "The analysis failed.";
constexpr const char* kNoAnalysisText = "No analysis was run.";

// GetFileFormat's answers.
constexpr int kFormatNone = 0;
constexpr int kFormatRecognised = 1;
constexpr int kFormatUnknown = 2;
constexpr int kFormatUnreadable = -1;

// Copies at most capacity - 1 bytes and the terminator.
void copyText(char* dst, size_t capacity, const std::string& text) {
  size_t n = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

void analyze(EngineRequest& request) {
  wchar_t path[qrn::dll::kMediaPathUnits];
  for (size_t i = 0; i < qrn::dll::kMediaPathUnits; ++i) path[i] = static_cast<wchar_t>(request.mediaPath[i]);
  // A path without its terminator is cut at the capacity.
  path[qrn::dll::kMediaPathUnits - 1] = L'\0';

  qrn::dll::WinFile file(path);
  qrn::MediaInfo info;
  if (file.opened()) info = qrn::analyzeMedia(file, request.flags);
  auto& result = request.result;
  result.fileFormat = !info.opened ? kFormatUnreadable : info.recognised ? kFormatRecognised : kFormatUnknown;
  std::string text = qrn::fitLines(qrn::formatLines(info), qrn::dll::utf8ToAnsi);
  copyText(result.text, sizeof result.text, text);
  result.magic = qrn::dll::kResultMagic;
}

}  // namespace

extern "C" {

int __stdcall Unicode() { return 1; }

int __stdcall GetDllVersion() { return kEngineVersion; }

// The program's folder; the engine needs nothing from it.
void __stdcall SetPath(const wchar_t*) {}

void __stdcall Init() {}

void __stdcall GetInfo(EngineRequest* request) {
  if (!request) return;
  try {
    analyze(*request);
  } catch (...) {
    request->result.fileFormat = kFormatNone;
    copyText(request->result.text, sizeof request->result.text, kFailedText);
    request->result.magic = qrn::dll::kResultMagic;
  }
}

void __stdcall ReFormFull(const EngineRequest* request, char* reportText) {
  if (!reportText) return;
  try {
    std::string text = kNoAnalysisText;
    if (request && request->result.magic == qrn::dll::kResultMagic) {
      const auto& stored = request->result.text;
      text.assign(stored, strnlen(stored, sizeof stored));
    }
    copyText(reportText, qrn::dll::kReportTextBytes, text);
  } catch (...) {
    reportText[0] = '\0';
  }
}

void __stdcall GetDllComment(EngineRequest* request) {
  if (!request) return;
  copyText(request->engineComment, qrn::dll::kCommentBytes, kComment);
}

void __stdcall InitFree() {}

// 1: GetInfo recognised the file's format; 2: it could read the file but not
// recognise it; -1: it could not open or read it; 0: no analysis has run.
int __stdcall GetFileFormat(const EngineRequest* request) {
  if (!request || request->result.magic != qrn::dll::kResultMagic) return kFormatNone;
  return request->result.fileFormat;
}

}  // extern "C"
