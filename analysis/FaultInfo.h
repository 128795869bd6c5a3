// FaultInfo: what the program keeps of a structured exception and how it
// names it. Declares:
//   Fault            the code, the code address, the access and the module
//   EEngineFault     the exception a fault in the engine becomes
//   recordFault      copies an exception record into a Fault
//   isHardwareFault  an exception the processor raises for broken code
//   moduleAt         the module an address lies in
//   moduleFileName   a module's file name without its folder
//   describeFault    the Japanese text shown for a fault
#pragma once

#include <windows.h>

#include <string>

#include "SysUtils.h"

namespace engine_guard {

// Capacity of a module's file name recorded with a fault, terminator included.
constexpr size_t kModuleNameUnits = 260;

// What a guard or a watch saw of a structured exception.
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

void recordFault(const EXCEPTION_RECORD& record, Fault& fault);

// An access violation, an illegal instruction, a division by zero, a stack
// overflow, ...; not the exceptions programs raise on purpose (C++
// exceptions, debugger notices).
bool isHardwareFault(unsigned long code);

// Null when the address lies in no module.
HMODULE moduleAt(const void* address);

// The module's file name without its folder into name; empty when unknown.
void moduleFileName(HMODULE module, wchar_t (&name)[kModuleNameUnits]);

std::wstring describeFault(const Fault& fault);

}  // namespace engine_guard

// A fault in the engine, shown in the exception box. Code() is the exception
// code (EXCEPTION_STACK_OVERFLOW, ...).
class EEngineFault : public vcl::Exception {
 public:
  explicit EEngineFault(const engine_guard::Fault& fault)
      : Exception(engine_guard::describeFault(fault)), code_(fault.code) {}
  unsigned long Code() const { return code_; }

 private:
  unsigned long code_;
};
