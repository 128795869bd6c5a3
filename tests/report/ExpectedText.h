// What a test expects to see: report bytes and box texts, built from the
// rules of the report and of the class library's messages.
#pragma once

#include <windows.h>

#include <string>

namespace report {

// A whole report: the name line, the analysis lines (each already ending in
// CR LF; empty for none), the empty line and the version line, all in the
// code page's bytes.
std::string reportBytes(const std::string& nameLine, const std::string& analysisLines,
                        const std::string& versionLine);

// The system's text for an error code as the class library quotes it:
// trailing blanks, control characters and full stops removed.
std::wstring systemText(DWORD code);

// The exception box's text for a message: "." added when the message ends in
// a character above ".".
std::wstring exceptionBoxText(const std::wstring& message);

// The EFCreateError message for path (made absolute here) and error code.
std::wstring createErrorMessage(const std::wstring& path, DWORD code);

// The EWriteError message.
extern const wchar_t kWriteErrorMessage[];

// The caption of both boxes.
extern const wchar_t kCaption[];


}  // namespace report
