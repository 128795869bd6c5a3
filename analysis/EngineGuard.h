// EngineGuard: runs a call into the engine library so that a hardware
// exception inside it (an access violation, a division by zero, ...) or any
// other structured exception it lets escape becomes an EEngineFault
// (FaultInfo.h) instead of ending the process. Declares:
//   callUnderGuard   calls a function under a handler of its own
//   guardedCall      calls a function under the guard, raising EEngineFault
//   ResultCall       a call with a place for its result, behind a void*
#pragma once

#include <type_traits>
#include <utility>

#include "FaultInfo.h"

namespace engine_guard {

// Calls fn(context); false when a structured exception ended the call (fault
// filled), true when fn returned.
bool callUnderGuard(void (*fn)(void*), void* context, Fault& fault);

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

// Calls f() under the guard and returns its result; throws EEngineFault when a
// structured exception ended the call.
template <class F>
auto guardedCall(F f) -> decltype(f()) {
  using Result = decltype(f());
  engine_guard::Fault fault;
  if constexpr (std::is_void_v<Result>) {
    auto thunk = [](void* p) { (*static_cast<F*>(p))(); };
    if (!engine_guard::callUnderGuard(thunk, &f, fault)) throw EEngineFault(fault);
  } else {
    engine_guard::ResultCall<F> call{&f};
    if (!engine_guard::callUnderGuard(&engine_guard::ResultCall<F>::run, &call, fault)) throw EEngineFault(fault);
    return call.result;
  }
}
