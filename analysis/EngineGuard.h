// EngineGuard: runs a call into the engine library so that a hardware
// exception inside it (an access violation, a division by zero, ...) or any
// other structured exception it lets escape becomes an EEngineFault instead
// of ending the process. Declares:
//   EEngineFault   the exception, with a message naming the fault, the code
//                  address and the module
//   guardedCall    calls a function under the guard
#pragma once

#include <type_traits>

#include "SysUtils.h"

class EEngineFault : public vcl::Exception {
 public:
  using Exception::Exception;
};

namespace engine_guard {

// What the guard saw of a structured exception.
struct Fault {
  unsigned long code = 0;
  const void* address = nullptr;       // where the code was
  unsigned long parameterCount = 0;
  unsigned long parameters[2] = {0, 0};  // access violation: kind, data address
};

// Calls fn(context); false when a structured exception ended the call (fault
// filled), true when fn returned.
bool callUnderGuard(void (*fn)(void*), void* context, Fault& fault);

// The Japanese text shown for a fault.
std::wstring describeFault(const Fault& fault);

}  // namespace engine_guard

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
    struct Call {
      F* f;
      Result result;
    } call{&f, Result()};
    auto thunk = [](void* p) {
      auto* c = static_cast<Call*>(p);
      c->result = (*c->f)();
    };
    if (!engine_guard::callUnderGuard(thunk, &call, fault)) throw EEngineFault(engine_guard::describeFault(fault));
    return call.result;
  }
}
