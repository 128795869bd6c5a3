#include "EngineGuard.h"

#include "SehChain.h"

namespace engine_guard {

namespace {

// A registration record on the stack, followed by what the handler needs to
// resume.
struct GuardFrame {
  Registration registration;
  void* resumePoint[5];  // __builtin_setjmp buffer
  Fault* fault;
};

EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  // During an unwind the handler has nothing to clean up.
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  recordFault(*record, *frame->fault);
  // Let the handlers the engine registered inside the call clean up, leaving
  // this frame at the head of the chain, then resume after the call.
  RtlUnwind(frame, nullptr, record, nullptr);
  __builtin_longjmp(frame->resumePoint, 1);
}

}  // namespace

bool callUnderGuard(void (*fn)(void*), void* context, Fault& fault) {
  GuardFrame frame = {};
  frame.registration.handler = reinterpret_cast<void*>(&guardHandler);
  frame.fault = &fault;
  frame.registration.previous = chainHead();
  if (__builtin_setjmp(frame.resumePoint)) {
    setChainHead(frame.registration.previous);
    return false;
  }
  setChainHead(&frame.registration);
  fn(context);
  setChainHead(frame.registration.previous);
  return true;
}

}  // namespace engine_guard
