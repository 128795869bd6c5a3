// A qrn.dll for tests: answers as the script beside it says (Script.h) and
// logs every call with its arguments, in order, to qrnlog.txt beside it.
// Log lines (UTF-8, LF):
//   attach acp=<GetACP()>          when the library is loaded
//   detach                         when it is unloaded, if scripted to fault
//                                  there or to log it
//   recovered <call>               after a fault the engine caught itself
//   load <name> ok|failed          Init's run-time load of a library
//   errormode <n>                  Init: the process's error mode
//   Unicode | GetDllVersion | Init | GetDllComment | InitFree | GetFileFormat
//   SetPath <folder>
//   GetInfo media=<MediaPath> flags=<Flags>
//   ReFormFull media=<MediaPath> flags=<Flags>
// A faulting call is logged before it faults.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "EngineGuard.h"
#include "Script.h"
#include "vcl/UniqueHandle.h"

namespace {

constexpr size_t kRequestSize = 17624;
constexpr size_t kMediaPathUnits = 256;
constexpr size_t kCommentOffset = 1576;
constexpr size_t kFlagsOffset = 17600;
constexpr DWORD kPathCapacity = 1024;
constexpr DWORD kScriptCapacity = 64 * 1024;
constexpr SIZE_T kPageSize = 4096;
constexpr size_t kStackFrameBytes = 256;
constexpr size_t kReportTextBytes = 1024;
constexpr wchar_t kScriptName[] = L"qrnscript.txt";
constexpr wchar_t kLogName[] = L"qrnlog.txt";

static_assert(kFlagsOffset + sizeof(DWORD) <= kRequestSize, "Flags lies inside the request");
static_assert(kCommentOffset + engine_script::kCommentCapacity <= kFlagsOffset,
              "a scripted comment stays inside its field");

std::wstring gFolder;
engine_script::Script gScript;
int gUnicodeCalls = 0;

std::string utf8(const wchar_t* text, size_t units) {
  if (units == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), &out[0], n, nullptr, nullptr);
  return out;
}

void log(const std::string& line) {
  vcl::UniqueFile file(CreateFileW((gFolder + kLogName).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string readScript() {
  vcl::UniqueFile file(CreateFileW((gFolder + kScriptName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  std::string bytes(kScriptCapacity, '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), &bytes[0], kScriptCapacity, &got, nullptr)) got = 0;
  bytes.resize(got);
  return bytes;
}

// A real access violation, as a broken engine would raise it; the volatile
// pointers keep the compiler from turning it into a trap instruction. Writes go
// to a read-only page of our own: under qemu-user the null page is mapped.
void raiseAccessViolation(bool byRead) {
  if (byRead) {
    const int* volatile address = reinterpret_cast<const int*>(0x10);
    volatile int sink = *address;
    (void)sink;
  } else {
    int* volatile address = static_cast<int*>(
        VirtualAlloc(nullptr, kPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
    *address = 1;
  }
}

// Deeper than any stack: the recursion ends by the overflow, but the
// compiler cannot tell.
volatile size_t gDepthLimit = SIZE_MAX;

// Uses a frame of stack on each call until there is none left.
__attribute__((noinline)) int exhaustStack(volatile const char* caller, size_t depth) {
  volatile char frame[kStackFrameBytes];
  frame[0] = static_cast<char>(caller ? caller[0] + 1 : 0);
  if (depth >= gDepthLimit) return 0;
  return exhaustStack(frame, depth + 1) + frame[kStackFrameBytes - 1];
}

void raiseFault() {
  switch (gScript.faultKind) {
    case engine_script::FaultKind::Read: raiseAccessViolation(true); break;
    case engine_script::FaultKind::Write: raiseAccessViolation(false); break;
    case engine_script::FaultKind::Stack: exhaustStack(nullptr, 0); break;
  }
}

void faultIf(const char* call) {
  if (gScript.faultCall != call) return;
  if (!gScript.faultHandled) {
    raiseFault();
    return;
  }
  // Under a handler of the engine's own, which resumes after the fault.
  engine_guard::Fault fault;
  if (!engine_guard::callUnderGuard([](void*) { raiseFault(); }, nullptr, fault))
    log(std::string("recovered ") + call);
}

void enter(const char* call, const std::string& arguments = {}) {
  log(arguments.empty() ? std::string(call) : std::string(call) + " " + arguments);
  faultIf(call);
}

std::string describeRequest(const void* request) {
  const auto* bytes = static_cast<const unsigned char*>(request);
  const auto* media = reinterpret_cast<const wchar_t*>(bytes);
  DWORD flags = 0;
  std::memcpy(&flags, bytes + kFlagsOffset, sizeof(flags));
  return "media=" + utf8(media, wcsnlen(media, kMediaPathUnits)) + " flags=" + std::to_string(flags);
}

}  // namespace

extern "C" {

int __stdcall Unicode() {
  enter("Unicode");
  return gUnicodeCalls++ == 0 ? gScript.unicodeFirst : gScript.unicodeLater;
}

int __stdcall GetDllVersion() {
  enter("GetDllVersion");
  return gScript.version;
}

int __stdcall SetPath(const wchar_t* folder) {
  enter("SetPath", utf8(folder, wcsnlen(folder, kPathCapacity)));
  return 0;
}

int __stdcall Init() {
  enter("Init");
  if (!gScript.load.empty()) {
    const std::wstring name(gScript.load.begin(), gScript.load.end());
    log("load " + gScript.load + (LoadLibraryW(name.c_str()) ? " ok" : " failed"));
  }
  if (gScript.logErrorMode) log("errormode " + std::to_string(GetErrorMode()));
  return 0;
}

int __stdcall GetInfo(void* request) {
  enter("GetInfo", describeRequest(request));
  return 0;
}

int __stdcall ReFormFull(void* request, char* reportText) {
  enter("ReFormFull", describeRequest(request));
  std::memcpy(reportText, gScript.text.data(), gScript.text.size());
  // Byte by byte in the engine's own code, as an engine's formatter would.
  volatile char* past = reportText + kReportTextBytes;
  for (size_t i = 0; i < gScript.overrun; ++i) past[i] = 'x';
  return 0;
}

int __stdcall GetDllComment(void* request) {
  enter("GetDllComment");
  std::memcpy(static_cast<char*>(request) + kCommentOffset, gScript.comment.data(),
              gScript.comment.size());
  return 0;
}

int __stdcall InitFree() {
  enter("InitFree");
  return 0;
}

int __stdcall GetFileFormat() {
  enter("GetFileFormat");
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    // Logged only when scripted, so that ordinary runs keep their logs.
    if (gScript.faultCall == "detach" || gScript.logDetach) enter("detach");
    return TRUE;
  }
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[kPathCapacity] = {};
  DWORD n = GetModuleFileNameW(module, path, kPathCapacity);
  std::wstring full(path, n < kPathCapacity ? n : 0);
  gFolder = full.substr(0, full.find_last_of(L'\\') + 1);
  gScript = engine_script::parseScript(readScript());
  log("attach acp=" + std::to_string(GetACP()));
  faultIf("attach");
  return TRUE;
}

}  // extern "C"
