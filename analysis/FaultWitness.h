// FaultWitness: watching a call into the system's loader for a fault in the
// engine's own code that would have ended the process. The loader runs the
// engine's DllMain under a handler of its own and hides such a fault (the
// load fails, or the unload goes on), so no guard around the call sees it;
// and a guard there would jump out of the loader with its locks held.
// Declares:
//   WatchedModule          the module a watch is limited to
//   callWitnessingFaults   runs a function under a watch
//   witnessedCall          the same for a callable with a result
#pragma once

#include <windows.h>

#include "EngineGuard.h"

namespace engine_guard {

// The module whose faults count: a loaded one, or else the file of one that
// is being loaded (a full path, compared without regard to case).
struct WatchedModule {
  HMODULE module = nullptr;
  const wchar_t* path = nullptr;
};

// Calls fn(context) while watching this thread for a hardware fault (an
// access violation, an illegal instruction, a division by zero, ...) raised in
// the watched module's code that none of the module's own handlers deals
// with: one that reaches a handler outside the module, such as the loader's.
// A fault the module handles itself is none. Records the first in fault;
// returns true when there was one.
bool callWitnessingFaults(void (*fn)(void*), void* context, const WatchedModule& within, Fault& fault);

}  // namespace engine_guard

// Calls f() and returns its result; witnessed is set when the watched module
// raised a fault inside the call that its own handlers left alone, even one
// that a handler outside it went on to hide.
template <class F>
auto witnessedCall(F f, const engine_guard::WatchedModule& within, engine_guard::Fault& fault, bool& witnessed)
    -> decltype(f()) {
  engine_guard::ResultCall<F> call{&f};
  witnessed = engine_guard::callWitnessingFaults(&engine_guard::ResultCall<F>::run, &call, within, fault);
  return call.result;
}
