/*
 * Starts a child with its standard output on a pipe and NUL for input and errors, using an
 * environment block built from the options. A reader thread drains the pipe into the result.
 * Meanwhile the main thread polls every 50 ms: while the child runs, WindowWatch lists its visible
 * top-level windows, reads each dialog-class window and presses OK on it, and records any other
 * window as a stray. runProgram first uses probeCodePage to check the ANSI code page a child of
 * this environment would get; the probe runs acpprobe.exe once per distinct environment block and
 * caches the answer.
 */
#include "Runner.h"

#include <map>
#include <cstdlib>
#include <thread>

#include "Environment.h"
#include "Files.h"
#include "vcl/UniqueHandle.h"

namespace harness {
namespace {

constexpr DWORD kPollMs = 50;
// A box is read a moment after it appears, once its controls are laid out.
constexpr DWORD kSettleMs = 150;
// OK is posted again when a box outlives an earlier press by this long.
constexpr DWORD kRepressMs = 1500;
constexpr DWORD kReadChunk = 4096;
constexpr DWORD kKilledExitCode = 0xDEAD;
constexpr DWORD kAfterKillMs = 5000;
constexpr DWORD kProbeTimeoutMs = 30000;

using vcl::UniqueFile;
using vcl::UniqueKernelHandle;

// Carries the child's pid in and its visible windows out through EnumWindows' LPARAM.
struct ChildWindows {
  DWORD pid;
  std::vector<HWND> visible;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM param) {
  auto& child = *reinterpret_cast<ChildWindows*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == child.pid && IsWindowVisible(window)) child.visible.push_back(window);
  return TRUE;
}

// Boxes are pressed once each; windows that are no box are reported once each.
class WindowWatch {
 public:
  WindowWatch(DWORD pid, const RunOptions& options, RunResult& result)
      : pid_(pid), options_(options), result_(result) {}

  void scan() {
    // forgetClosed runs before the visits so a handle reused by a new box is pressed as a new box.
    ChildWindows child{pid_, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&child));
    forgetClosed();
    for (HWND window : child.visible) visit(window);
  }

 private:
  void visit(HWND window) {
    // 16 characters hold "#32770"; a longer class name is cut and still compares unequal.
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (wcscmp(cls, L"#32770") != 0) {
      // emplace fails for a handle seen before, so each stray is reported once; the mapped value
      // is unused.
      if (strays_.emplace(window, 0).second) {
        Box seen = readBox(window);
        result_.strayWindows.push_back(seen.className + L" \"" + seen.caption + L"\"");
      }
      return;
    }
    auto pressed = pressed_.find(window);
    if (pressed == pressed_.end()) {
      Sleep(kSettleMs);
      Box box = readBox(window);
      if (options_.onBox) options_.onBox(box);
      result_.boxes.push_back(std::move(box));
      // Records the press time; a later scan presses OK again once 1500 ms have passed.
      pressed_[window] = GetTickCount();
      PostMessageW(window, WM_COMMAND, IDOK, 0);
    } else if (GetTickCount() - pressed->second > kRepressMs) {
      pressed->second = GetTickCount();
      PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
  }

  // A closed window's handle may come back for the next box.
  void forgetClosed() {
    for (auto it = pressed_.begin(); it != pressed_.end();) {
      it = IsWindow(it->first) ? std::next(it) : pressed_.erase(it);
    }
  }

  DWORD pid_;
  const RunOptions& options_;
  RunResult& result_;
  std::map<HWND, DWORD> pressed_;
  std::map<HWND, int> strays_;
};

UniqueFile openNul(SECURITY_ATTRIBUTES* inherit) {
  return UniqueFile(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, inherit, OPEN_EXISTING, 0,
                                nullptr));
}

std::wstring lastErrorText(const wchar_t* what) {
  return std::wstring(what) + L" failed, error " + std::to_wstring(GetLastError());
}

RunResult runUnchecked(const RunOptions& options) {
  RunResult result;
  // Inheritable, so the pipe's write end and the NUL handle can be handed to the child.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readRaw = nullptr, writeRaw = nullptr;
  if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0)) {
    result.error = lastErrorText(L"CreatePipe");
    return result;
  }
  UniqueKernelHandle readEnd(readRaw), writeEnd(writeRaw);
  // Only the write end reaches the child; the read end stays with the harness.
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueFile nul = openNul(&inherit);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = nul.get();
  if (options.showCommand >= 0) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showCommand);
  }
  std::wstring environment = buildEnvironmentBlock(options);
  std::wstring commandLine = options.commandLine;
  // CreateProcessW may write into the command line, so it gets a terminated, writable copy.
  commandLine.push_back(L'\0');
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(options.exePath.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, &environment[0],
                      options.workDir.empty() ? nullptr : options.workDir.c_str(), &startup,
                      &info)) {
    result.error = lastErrorText(L"CreateProcessW");
    return result;
  }
  result.started = true;
  UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  // Closing the harness's write end and NUL lets the pipe report end of file once the child's copy
  // closes; otherwise the reader would never finish.
  writeEnd.reset();
  nul.reset();

  // The reader writes only stdoutBytes while the main thread fills the other fields; the join
  // below comes before the result is returned.
  std::thread reader([&result, pipe = readEnd.get()] {
    char chunk[kReadChunk];
    DWORD got = 0;
    while (ReadFile(pipe, chunk, kReadChunk, &got, nullptr) && got > 0) {
      result.stdoutBytes.append(chunk, got);
    }
  });

  WindowWatch watch(info.dwProcessId, options, result);
  DWORD startedAt = GetTickCount();
  for (;;) {
    // The wait doubles as the poll interval: it returns after at most 50 ms when the child is
    // still running.
    bool ended = WaitForSingleObject(process.get(), kPollMs) == WAIT_OBJECT_0;
    if (ended) break;
    watch.scan();
    // Elapsed time includes settle pauses. With timeoutMs 2000, the child is killed on the first
    // poll after 2000 ms.
    if (GetTickCount() - startedAt > options.timeoutMs) {
      result.timedOut = true;
      TerminateProcess(process.get(), kKilledExitCode);
      WaitForSingleObject(process.get(), kAfterKillMs);
      break;
    }
  }
  // After a kill this reads the kill code unless the process had already ended with its own code.
  GetExitCodeProcess(process.get(), &result.exitCode);
  reader.join();
  return result;
}

}  // namespace

UINT probeCodePage(const RunOptions& options) {
  // The cache is keyed by the whole environment block, so an identical environment reuses the
  // answer without starting acpprobe again.
  static std::map<std::wstring, UINT> known;
  std::wstring key = buildEnvironmentBlock(options);
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  RunOptions probe;
  probe.exePath = ownFolder() + L"acpprobe.exe";
  probe.commandLine = L"acpprobe.exe";
  // The probe gets the same codePage and environment, so its block matches the key.
  probe.codePage = options.codePage;
  probe.environment = options.environment;
  probe.timeoutMs = kProbeTimeoutMs;
  // runUnchecked rather than runProgram, so the probe does not probe again.
  RunResult run = runUnchecked(probe);
  // Output "932\n" gives 932; a failed start or timeout gives 0.
  UINT codePage = run.started && !run.timedOut ? std::strtoul(run.stdoutBytes.c_str(), nullptr, 10) : 0;
  known[key] = codePage;
  return codePage;
}

RunResult runProgram(const RunOptions& options) {
  UINT codePage = 0;
  // codePage 0 skips the check, leaving result.codePage 0 to mean unchecked.
  if (options.codePage != 0) {
    codePage = probeCodePage(options);
    if (codePage != options.codePage) {
      RunResult refused;
      refused.codePage = codePage;
      refused.error = L"a child of this environment gets ANSI code page " +
                      std::to_wstring(codePage) + L", not " + std::to_wstring(options.codePage);
      return refused;
    }
  }
  RunResult result = runUnchecked(options);
  result.codePage = codePage;
  return result;
}

}  // namespace harness
