// SehChain: the thread's chain of structured-exception registration records,
// which the system walks from fs:[0] to find a handler. Declares:
//   Registration        one record as the system links them
//   chainHead, setChainHead   the first record of this thread
//   StackRange, threadStack   the thread's stack, where every record lies
//   findRecord          a bounded walk of a chain
//   firstRecordOutside  where an exception leaves a module's own handlers
//   chainHolds          whether a record is still registered
#pragma once

#include <windows.h>
#include <intrin.h>

#include <cstdint>

namespace engine_guard {

struct Registration {
  Registration* previous;  // kChainEnd after the last one
  void* handler;           // EXCEPTION_DISPOSITION __cdecl (EXCEPTION_RECORD*, void*, CONTEXT*, void*)
};

const uintptr_t kChainEnd = 0xFFFFFFFF;

inline Registration* chainHead() { return reinterpret_cast<Registration*>(__readfsdword(0)); }
inline void setChainHead(Registration* record) { __writefsdword(0, reinterpret_cast<unsigned long>(record)); }

// [low, high) of a stack.
struct StackRange {
  uintptr_t low;
  uintptr_t high;
};

// This thread's stack, from its thread information block.
inline StackRange threadStack() { return {__readfsdword(8), __readfsdword(4)}; }

// The first record from head on for which found(record) holds; null when
// the chain ends first, or leaves the stack or its alignment, as only a
// damaged chain does.
template <class Found>
Registration* findRecord(Registration* head, StackRange stack, Found found) {
  for (Registration* record = head; reinterpret_cast<uintptr_t>(record) != kChainEnd; record = record->previous) {
    const auto at = reinterpret_cast<uintptr_t>(record);
    if (at < stack.low || at >= stack.high || at % sizeof(void*) != 0) return nullptr;
    if (found(record)) return record;
  }
  return nullptr;
}

// The first record that lies at or above floor (records below it belong to
// whoever runs below the faulting code, such as the exception dispatcher) and
// whose handler is no code of the module (inModule(handler) false): where an
// exception leaves the module's own handlers.
template <class InModule>
Registration* firstRecordOutside(Registration* head, StackRange stack, uintptr_t floor, InModule inModule) {
  return findRecord(head, stack, [&](const Registration* record) {
    return reinterpret_cast<uintptr_t>(record) >= floor && !inModule(record->handler);
  });
}

// True while record is registered in the chain from head.
inline bool chainHolds(Registration* head, StackRange stack, const Registration* record) {
  return findRecord(head, stack, [&](const Registration* r) { return r == record; }) != nullptr;
}

}  // namespace engine_guard
