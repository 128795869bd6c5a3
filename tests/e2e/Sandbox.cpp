#include "Sandbox.h"

#include <windows.h>

#include "Environment.h"
#include "Text.h"

namespace e2e {

const wchar_t kScriptName[] = L"qrnscript.txt";
const wchar_t kLogName[] = L"qrnlog.txt";
const wchar_t kReportName[] = L"quorrinreport.txt";
const wchar_t kCaption[] = L"quorrin bat";

namespace {

std::wstring variable(const wchar_t* name) { return harness::fromUnixPath(harness::environmentVariable(name)); }

}  // namespace

std::wstring enginePath(const std::wstring& variant) {
  return variable(L"QB_ENGINES") + L"\\" + variant + L"\\qrn.dll";
}

std::wstring programPath() { return variable(L"QB_EXE"); }

Sandbox::Sandbox(const std::wstring& engine, const std::string& script) : folder_(L"e2e") {
  harness::copyFile(programPath(), exe());
  if (!engine.empty()) harness::copyFile(enginePath(engine), folder_ / L"qrn.dll");
  if (!script.empty()) harness::writeFileBytes(folder_ / kScriptName, script);
}

harness::RunResult Sandbox::run(const std::wstring& arguments, harness::RunOptions options) const {
  options.exePath = exe();
  options.commandLine = L"\"" + exe() + L"\" " + arguments;
  if (options.workDir.empty()) options.workDir = dir();
  return harness::runProgram(options);
}

std::vector<std::string> Sandbox::log() const { return readLines(folder_ / kLogName); }

std::vector<std::string> readLines(const std::wstring& path) {
  std::vector<std::string> lines;
  auto bytes = harness::readFileBytes(path);
  if (!bytes) return lines;
  size_t pos = 0;
  while (pos < bytes->size()) {
    size_t end = bytes->find('\n', pos);
    if (end == std::string::npos) end = bytes->size();
    lines.push_back(bytes->substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool Sandbox::engineLoaded() const { return harness::pathExists(folder_ / kLogName); }

std::vector<std::string> fullRunLog(const std::string& setPathFolder, const std::string& media,
                                    unsigned flags) {
  std::string request = "media=" + media + " flags=" + std::to_string(flags);
  return {"attach acp=932", "Unicode", "GetDllVersion", "SetPath " + setPathFolder, "Init",
          "GetInfo " + request, "ReFormFull " + request, "GetDllComment", "Unicode", "InitFree"};
}

std::string sjis(const std::wstring& text) { return harness::toCodePage(text, 932); }

}  // namespace e2e
