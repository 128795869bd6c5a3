#include "FaultWitness.h"

#include <string>

#include "SehChain.h"

namespace engine_guard {

namespace {

using FrameHandler = EXCEPTION_DISPOSITION(__cdecl*)(EXCEPTION_RECORD*, void*, CONTEXT*, void*);

// Room for a module's full path, long-path form included.
constexpr DWORD kModulePathUnits = 32768;

// What the handlers watch for; one watch at a time, on the one thread that
// runs the job. A fault in the module is pending until it reaches the record
// where it would leave the module's own handlers: that record's handler is
// diverted through escapeHandler, which commits the fault and hands on.
struct Watch {
  DWORD thread = 0;
  WatchedModule within;
  Fault* fault = nullptr;
  wchar_t* modulePath = nullptr;  // kModulePathUnits, for comparing with within.path
  bool seen = false;
  Fault pending;
  Registration* diverted = nullptr;
  void* divertedHandler = nullptr;  // the diverted record's own handler
};
Watch gWatch;

bool watches(HMODULE module) {
  if (!module) return false;
  if (gWatch.within.module) return module == gWatch.within.module;
  if (!gWatch.within.path) return false;
  const DWORD n = GetModuleFileNameW(module, gWatch.modulePath, kModulePathUnits);
  return n > 0 && n < kModulePathUnits &&
         CompareStringOrdinal(gWatch.modulePath, static_cast<int>(n), gWatch.within.path, -1, TRUE) == CSTR_EQUAL;
}

void commit(const Fault& fault) {
  *gWatch.fault = fault;
  gWatch.seen = true;
}

EXCEPTION_DISPOSITION __cdecl escapeHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context,
                                            void* dispatcherContext) {
  auto* frame = static_cast<Registration*>(establisher);
  // Only the diverted record ever carries this handler.
  if (frame != gWatch.diverted) return ExceptionContinueSearch;
  const auto original = reinterpret_cast<FrameHandler>(gWatch.divertedHandler);
  frame->handler = gWatch.divertedHandler;
  gWatch.diverted = nullptr;
  const bool unwinding = record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND);
  if (!unwinding && record->ExceptionCode == gWatch.pending.code &&
      record->ExceptionAddress == gWatch.pending.address)
    commit(gWatch.pending);
  return original(record, establisher, context, dispatcherContext);
}

// Gives the diverted record its own handler back while it is registered and
// still carries ours (its place on the stack may since hold another record).
void restoreDiverted() {
  Registration* record = gWatch.diverted;
  gWatch.diverted = nullptr;
  if (record && chainHolds(chainHead(), threadStack(), record) &&
      record->handler == reinterpret_cast<void*>(&escapeHandler))
    record->handler = gWatch.divertedHandler;
}

void divert(Registration* record) {
  if (record->handler == reinterpret_cast<void*>(&escapeHandler)) return;
  restoreDiverted();
  gWatch.diverted = record;
  gWatch.divertedHandler = record->handler;
  record->handler = reinterpret_cast<void*>(&escapeHandler);
}

LONG CALLBACK witnessHandler(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (gWatch.seen || GetCurrentThreadId() != gWatch.thread || !isHardwareFault(record->ExceptionCode))
    return EXCEPTION_CONTINUE_SEARCH;
  HMODULE module = moduleAt(record->ExceptionAddress);
  if (!watches(module)) return EXCEPTION_CONTINUE_SEARCH;
  recordFault(*record, gWatch.pending);
  moduleFileName(module, gWatch.pending.module);
  // Records below the faulting code's stack pointer are the dispatcher's.
  Registration* exit = firstRecordOutside(chainHead(), threadStack(), pointers->ContextRecord->Esp,
                                          [module](const void* handler) { return moduleAt(handler) == module; });
  if (exit) {
    divert(exit);
  } else {
    // No handler outside the module on the chain, which only a damaged chain
    // lacks: counted as it stands.
    commit(gWatch.pending);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool callWitnessingFaults(void (*fn)(void*), void* context, const WatchedModule& within, Fault& fault) {
  // Ends the watch however the call ends, an exception included.
  struct VectoredHandler {
    // First in line: a handler of the system's would otherwise see it first.
    void* handle = AddVectoredExceptionHandler(1, witnessHandler);
    ~VectoredHandler() {
      if (handle) RemoveVectoredExceptionHandler(handle);
      restoreDiverted();
      gWatch = Watch{};
    }
  };
  // Taken before the watch: the handler allocates nothing.
  std::wstring modulePath(kModulePathUnits, L'\0');
  gWatch = Watch{};
  gWatch.thread = GetCurrentThreadId();
  gWatch.within = within;
  gWatch.fault = &fault;
  gWatch.modulePath = &modulePath[0];
  VectoredHandler handler;
  fn(context);
  return gWatch.seen;
}

}  // namespace engine_guard
