// Structured exceptions inside a guarded call become EEngineFault.
#include <gtest/gtest.h>

#include <windows.h>

#include "EngineGuard.h"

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

// A handler inside the call that hides what it catches, as the system's
// loader does with a fault in a library's entry point.
bool hiddenFault(void (*fn)()) {
  engine_guard::Fault inner;
  return !engine_guard::callUnderGuard([](void* f) { reinterpret_cast<void (*)()>(f)(); },
                                       reinterpret_cast<void*>(fn), inner);
}

TEST(WitnessedCall, SeesHardwareFaultsThatAreHiddenInside) {
  const struct {
    const char* name;
    void (*fn)();
    bool ownModule;  // watch for faults in this program only, not anywhere
    bool seen;
  } cases[] = {
      {"hidden write fault", &writeBad, false, true},
      {"hidden read fault", [] { readBad(); }, false, true},
      {"fault in the watched module", &writeBad, true, true},
      {"a program's own exception is no fault", [] { raiseCode(0xE0000001); }, false, false},
      {"no exception", [] {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_guard::Fault fault;
    bool seen = true;
    witnessedCall([&] { return hiddenFault(c.fn); }, c.ownModule ? GetModuleHandleW(nullptr) : nullptr, fault, seen);
    EXPECT_EQ(seen, c.seen);
    if (c.seen) EXPECT_EQ(std::wstring(fault.module), L"unit_tests.exe");
  }
}

TEST(WitnessedCall, IgnoresFaultsOutsideTheWatchedModule) {
  engine_guard::Fault fault;
  bool seen = true;
  // kernel32 stands for another library: the fault is this program's.
  witnessedCall([] { return hiddenFault(&writeBad); }, GetModuleHandleW(L"kernel32.dll"), fault, seen);
  EXPECT_FALSE(seen);
  // The watch ends with the call: later faults are not recorded.
  EXPECT_TRUE(hiddenFault(&writeBad));
  EXPECT_EQ(fault.code, 0u);
}

}  // namespace
