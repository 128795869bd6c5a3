// What the scripted test engine answers in one run: EngineScript and where the
// engine variants live.
#pragma once

#include <cstdint>
#include <string>

namespace report {

// The variant that answers from its script; the others differ in exports.
inline const wchar_t kScriptedVariant[] = L"complete";

// The engine's answers; the defaults give a plain healthy run.
struct EngineScript {
  int32_t version = 42;      // GetDllVersion
  int32_t firstUnicode = 1;  // the first Unicode answer
  int32_t secondUnicode = 1; // the second Unicode answer
  std::string reportText;    // exact bytes ReFormFull writes; 1,024 of them leave no terminator
  std::string comment;       // exact bytes GetDllComment writes; 16,024 leave no terminator
  std::string faultCall;     // the export that faults (by reading from 0x10); empty: none
  size_t overrun = 0;        // bytes ReFormFull writes past the 1,024 of the text buffer
};

// Comments longer than this the scripted engine cuts.
size_t engineCommentCapacity();

// The script file's text for the scripted engine.
std::string scriptText(const EngineScript& script);

// The script file's name, beside qrn.dll.
extern const wchar_t kScriptFileName[];
// The log the engine writes beside itself.
extern const wchar_t kEngineLogName[];

// The folder of an engine variant, ending with a backslash.
std::wstring engineVariantFolder(const std::wstring& variant);

}  // namespace report
