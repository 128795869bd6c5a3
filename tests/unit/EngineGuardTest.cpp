// Structured exceptions inside a guarded call become EEngineFault.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "EngineGuard.h"
#include "FaultWitness.h"
#include "SehChain.h"
#include "UniqueHandle.h"

namespace {

// Opaque to the optimiser (no inlining, no constant propagation), so the
// faults really happen instead of being folded into traps.
volatile int* volatile gBadAddress = reinterpret_cast<volatile int*>(0x10);
__attribute__((noipa)) void writeBad() { *gBadAddress = 1; }
__attribute__((noipa)) int readBad() { return *gBadAddress; }
__attribute__((noipa)) void raiseCode(DWORD code) { RaiseException(code, 0, 0, nullptr); }

struct RealFault {
  const char* what;
  void (*function)();
  void (*call)(void*);
};

// Real faults: the guard catches them, and knows where the code was. (Under
// an emulator the system may classify a bad access differently, so the kind
// is checked on recorded faults below.)
TEST(EngineGuard, CatchesRealFaultsAndKnowsWhereTheCodeWas) {
  const RealFault faults[] = {
      {"write", &writeBad, [](void*) { writeBad(); }},
      {"read", [] { readBad(); }, [](void*) { readBad(); }},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    engine_guard::Fault fault;
    EXPECT_FALSE(engine_guard::callUnderGuard(f.call, nullptr, fault));
    EXPECT_NE(fault.code, 0u);
    try {
      guardedCall([&] { f.call(nullptr); });
      ADD_FAILURE() << "no exception";
    } catch (const EEngineFault& e) {
      EXPECT_NE(e.Message().find(L"'unit_tests.exe'"), std::wstring::npos) << testing::PrintToString(e.Message());
    }
  }
  engine_guard::Fault fault;
  EXPECT_FALSE(engine_guard::callUnderGuard([](void*) { writeBad(); }, nullptr, fault));
  auto at = reinterpret_cast<uintptr_t>(fault.address), start = reinterpret_cast<uintptr_t>(&writeBad);
  EXPECT_GE(at, start);
  EXPECT_LT(at, start + 16) << "the faulting instruction is in writeBad";

  // A structured exception raised by software is caught the same way.
  EXPECT_FALSE(engine_guard::callUnderGuard([](void*) { raiseCode(0xE0424242); }, nullptr, fault));
  EXPECT_EQ(fault.code, 0xE0424242u);
}

TEST(EngineGuard, DescribesTheKindTheAddressAndTheModule) {
  const void* inThisModule = reinterpret_cast<const void*>(&writeBad);
  wchar_t address[16];
  swprintf(address, 16, L"%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(inThisModule)));
  struct Case {
    unsigned long code;
    unsigned long parameterCount, kind, data;
    const wchar_t* text;
  };
  const Case cases[] = {
      {EXCEPTION_ACCESS_VIOLATION, 2, 0, 0x10, L"でアクセス違反が発生しました (アドレス 00000010 の読み取り)"},
      {EXCEPTION_ACCESS_VIOLATION, 2, 1, 0xDEADBEEF, L"でアクセス違反が発生しました (アドレス DEADBEEF の書き込み)"},
      {EXCEPTION_ACCESS_VIOLATION, 2, 8, 0x1234, L"でアクセス違反が発生しました (アドレス 00001234 の実行)"},
      {EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 0, 0, L"で整数のゼロ除算が発生しました (例外コード C0000094)"},
      {EXCEPTION_ILLEGAL_INSTRUCTION, 0, 0, 0, L"で不正な命令が発生しました (例外コード C000001D)"},
      {EXCEPTION_STACK_OVERFLOW, 0, 0, 0, L"でスタックオーバーフローが発生しました (例外コード C00000FD)"},
      {0xE06D7363, 3, 0, 0, L"で例外が発生しました (例外コード E06D7363)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    engine_guard::Fault fault;
    fault.code = c.code;
    fault.address = inThisModule;
    fault.parameterCount = c.parameterCount;
    fault.parameters[0] = c.kind;
    fault.parameters[1] = c.data;
    EXPECT_EQ(engine_guard::describeFault(fault),
              std::wstring(L"モジュール 'unit_tests.exe' のアドレス ") + address + L" " + c.text);
  }
  engine_guard::Fault nowhere;
  nowhere.code = EXCEPTION_ACCESS_VIOLATION;
  nowhere.address = reinterpret_cast<const void*>(0x10);
  EXPECT_EQ(engine_guard::describeFault(nowhere).rfind(L"モジュール '(不明)' のアドレス 00000010 で", 0), 0u);
}

TEST(EngineGuard, ReturnsResultsAndKeepsWorkingAfterAFault) {
  EXPECT_EQ(guardedCall([] { return 41 + 1; }), 42);
  EXPECT_THROW(guardedCall([] { writeBad(); }), EEngineFault);
  // The handler chain is intact: a later fault is caught again, and a later
  // normal call returns.
  EXPECT_THROW(guardedCall([] { readBad(); }), EEngineFault);
  int local = 5;
  guardedCall([&] { local = 7; });
  EXPECT_EQ(local, 7);
}

TEST(EngineGuard, InnerHandlersStillHandleTheirOwnExceptions) {
  // A handler the callee installs inside the guarded call sees its exception
  // first, as the engine's own handlers would.
  bool handledInside = false;
  guardedCall([&] {
    engine_guard::Fault inner;
    handledInside = !engine_guard::callUnderGuard([](void*) { writeBad(); }, nullptr, inner);
  });
  EXPECT_TRUE(handledInside);
}

// A handler of this program inside the call that hides what it catches.
bool hiddenFault(void (*fn)()) {
  engine_guard::Fault inner;
  return !engine_guard::callUnderGuard([](void* f) { reinterpret_cast<void (*)()>(f)(); },
                                       reinterpret_cast<void*>(fn), inner);
}

engine_guard::WatchedModule watching(HMODULE module) {
  engine_guard::WatchedModule watched;
  watched.module = module;
  return watched;
}

TEST(WitnessedCall, CountsNoFaultThatTheModuleHandlesOrThatLiesElsewhere) {
  const struct {
    const char* name;
    void (*fn)();
    HMODULE watched;
  } cases[] = {
      // This program's own handler resumes this program's fault.
      {"handled by the watched module", &writeBad, GetModuleHandleW(nullptr)},
      // kernel32 stands for another library: the fault is this program's.
      {"outside the watched module", &writeBad, GetModuleHandleW(L"kernel32.dll")},
      {"a program's own exception is no fault", [] { raiseCode(0xE0000001); }, GetModuleHandleW(nullptr)},
      {"no exception", [] {}, GetModuleHandleW(nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_guard::Fault fault;
    bool seen = true;
    witnessedCall([&] { return hiddenFault(c.fn); }, watching(c.watched), fault, seen);
    EXPECT_FALSE(seen);
  }
  // The watch ends with the call: the chain is as before, and a later fault
  // is handled as ever.
  EXPECT_TRUE(hiddenFault(&writeBad));
}

// A copy of the scripted test engine with its script in a folder of its
// own, for loading in this process: the system's loader runs its DllMain and
// hides a fault there.
class EngineCopy {
 public:
  explicit EngineCopy(const std::string& script) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring programFolder(buffer, n);
    programFolder.resize(programFolder.find_last_of(L'\\') + 1);
    GetTempPathW(MAX_PATH, buffer);
    static int counter = 0;
    folder_ = std::wstring(buffer) + L"qbwitness" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    CopyFileW((programFolder + L"..\\testengines\\complete\\qrn.dll").c_str(), path().c_str(), FALSE);
    vcl::UniqueFile file(CreateFileW((folder_ + L"qrnscript.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
  }
  ~EngineCopy() {
    for (const wchar_t* name : {L"qrn.dll", L"qrnscript.txt", L"qrnlog.txt"}) DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  EngineCopy(const EngineCopy&) = delete;
  EngineCopy& operator=(const EngineCopy&) = delete;
  std::wstring path() const { return folder_ + L"qrn.dll"; }

 private:
  std::wstring folder_;
};

TEST(WitnessedCall, SeesTheEnginesOwnFaultsThatTheLoaderHides) {
  enum class Stage { Load, Unload };
  const struct {
    const char* name;
    const char* script;
    Stage stage;
    bool watchEngine;  // the watch names the engine; else another module
    bool handled;      // the engine catches the fault itself
    bool seen;
  } cases[] = {
      {"unhandled at load", "fault=attach\nfaultkind=read\n", Stage::Load, true, false, true},
      {"handled by the engine at load", "fault=attach\nfaultkind=read\nfaulthandled=1\n", Stage::Load, true, true,
       false},
      {"not the watched module's at load", "fault=attach\nfaultkind=read\n", Stage::Load, false, false, false},
      {"unhandled at unload", "fault=detach\nfaultkind=read\n", Stage::Unload, true, false, true},
      {"handled by the engine at unload", "fault=detach\nfaultkind=read\nfaulthandled=1\n", Stage::Unload, true,
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineCopy engine(c.script);
    const std::wstring path = engine.path(), elsewhere = L"C:\\elsewhere\\qrn.dll";
    engine_guard::WatchedModule load;
    load.path = c.watchEngine ? path.c_str() : elsewhere.c_str();
    engine_guard::Fault fault;
    bool seen = false;
    HMODULE module = witnessedCall([&] { return LoadLibraryW(path.c_str()); }, load, fault, seen);
    if (c.stage == Stage::Load) {
      EXPECT_EQ(seen, c.seen);
      EXPECT_EQ(module != nullptr, c.handled) << "a fault that leaves DllMain fails the load";
      if (c.seen) EXPECT_EQ(std::wstring(fault.module), L"qrn.dll");
      if (module) FreeLibrary(module);
      continue;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(seen);
    witnessedCall([&] { return FreeLibrary(module); }, watching(module), fault, seen);
    EXPECT_EQ(seen, c.seen);
    if (c.seen) EXPECT_EQ(std::wstring(fault.module), L"qrn.dll");
  }
}

// A chain of registration records laid out on this thread's stack, as the
// system finds them from fs:[0]: where does an exception leave a module's
// handlers?
TEST(SehChain, FindsWhereAnExceptionLeavesTheModulesHandlers) {
  using engine_guard::Registration;
  char inside = 0, outside = 0;  // stand for handlers in and out of the module
  auto inModule = [&](const void* handler) { return handler == &inside; };
  const struct {
    const char* name;
    std::vector<char*> handlers;  // innermost first
    size_t floorAt;               // records before this index lie below the stack pointer
    int found;                    // index of the record found; -1: none
  } cases[] = {
      {"the module's own frames, then the loader's", {&inside, &inside, &outside, &outside}, 0, 2},
      {"no frame of the module", {&outside, &inside}, 0, 0},
      {"the dispatcher's frames below the fault are not the way out", {&outside, &inside, &outside}, 1, 2},
      {"only the module's frames", {&inside, &inside}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Registration records[4] = {};
    const size_t n = c.handlers.size();
    // Outer records lie at higher addresses, as on a stack.
    for (size_t i = 0; i < n; ++i) {
      Registration& r = records[i];
      r.handler = c.handlers[i];
      r.previous = i + 1 < n ? &records[i + 1] : reinterpret_cast<Registration*>(engine_guard::kChainEnd);
    }
    const auto floor = reinterpret_cast<uintptr_t>(&records[c.floorAt]);
    Registration* found = engine_guard::firstRecordOutside(&records[0], engine_guard::threadStack(), floor, inModule);
    EXPECT_EQ(found, c.found < 0 ? nullptr : &records[c.found]);
    EXPECT_EQ(engine_guard::chainHolds(&records[0], engine_guard::threadStack(), &records[n - 1]), true);
  }
  // A record that is not on this thread's stack ends the walk: a damaged chain.
  static Registration stray = {reinterpret_cast<Registration*>(engine_guard::kChainEnd), &outside};
  EXPECT_EQ(engine_guard::firstRecordOutside(&stray, engine_guard::threadStack(), 0, inModule), nullptr);
}

}  // namespace
