// EngineGuard: runs a call into the engine library so that a hardware
// exception inside it (an access violation, a division by zero, ...) or any
// other structured exception it lets escape becomes an EEngineFault instead
// of ending the process. Declares:
//   EEngineFault   the exception, with a message naming the fault, the code
//                  address and the module
//   guardedCall    calls a function under the guard
//   witnessedCall  calls a function while watching for hardware faults that
//                  something inside the call hides (the system's loader does
//                  so for a library's entry point)
#pragma once

#include <type_traits>
#include <utility>

#include <windows.h>

#include "SysUtils.h"

class EEngineFault : public vcl::Exception {
 public:
  using Exception::Exception;
};

namespace engine_guard {

// What the guard saw of a structured exception.
// Capacity of a module's file name recorded with a fault, terminator included.
constexpr size_t kModuleNameUnits = 260;

struct Fault {
  unsigned long code = 0;
  const void* address = nullptr;       // where the code was
  unsigned long parameterCount = 0;
  unsigned long parameters[2] = {0, 0};  // access violation: kind, data address
  // The faulting module's file name, taken when the fault was seen (a library
  // that failed to load is gone by the time the fault is described); empty:
  // look it up from the address.
  wchar_t module[kModuleNameUnits] = {};
};

// Calls fn(context) while a vectored handler records the first hardware fault
// (an access violation, an illegal instruction, a division by zero, ...)
// raised on this thread inside the call, before any other handler sees it.
// With `within` set, only faults whose code lies in that module count.
// Returns true when a fault was recorded in fault.
bool callWitnessingFaults(void (*fn)(void*), void* context, HMODULE within, Fault& fault);

// Calls fn(context); false when a structured exception ended the call (fault
// filled), true when fn returned.
bool callUnderGuard(void (*fn)(void*), void* context, Fault& fault);

// The Japanese text shown for a fault.
std::wstring describeFault(const Fault& fault);

// A call of f() with a place for its result, run through a plain function
// that takes a void* (what the guards call).
template <class F>
struct ResultCall {
  F* f;
  decltype(std::declval<F&>()()) result{};
  static void run(void* p) {
    auto* c = static_cast<ResultCall*>(p);
    c->result = (*c->f)();
  }
};

}  // namespace engine_guard

// Calls f() and returns its result; witnessed is set when a hardware fault
// was raised inside the call (see callWitnessingFaults), even one that a
// handler inside the call went on to hide.
template <class F>
auto witnessedCall(F f, HMODULE within, engine_guard::Fault& fault, bool& witnessed) -> decltype(f()) {
  engine_guard::ResultCall<F> call{&f};
  witnessed = engine_guard::callWitnessingFaults(&engine_guard::ResultCall<F>::run, &call, within, fault);
  return call.result;
}

// Calls f() under the guard and returns its result; throws EEngineFault when a
// structured exception ended the call.
template <class F>
auto guardedCall(F f) -> decltype(f()) {
  using Result = decltype(f());
  engine_guard::Fault fault;
  if constexpr (std::is_void_v<Result>) {
    auto thunk = [](void* p) { (*static_cast<F*>(p))(); };
    if (!engine_guard::callUnderGuard(thunk, &f, fault)) throw EEngineFault(engine_guard::describeFault(fault));
  } else {
    engine_guard::ResultCall<F> call{&f};
    if (!engine_guard::callUnderGuard(&engine_guard::ResultCall<F>::run, &call, fault))
      throw EEngineFault(engine_guard::describeFault(fault));
    return call.result;
  }
}
