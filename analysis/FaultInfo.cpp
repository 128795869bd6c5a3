/*
 * Turns a structured exception record into the Fault that guards and watches keep, and a Fault
 * into the Japanese text an EEngineFault carries. recordFault copies the code, the code address
 * and at most two parameters. describeFault names the module: the name recorded with the fault if
 * there is one, else the module found at the code address. An access violation with both
 * parameters also gets its access kind and data address; any other code gets its name from the
 * table, or the generic word.
 */
#include "FaultInfo.h"

#include <cstdio>
#include <cwchar>

namespace engine_guard {

namespace {

// Room for the longest description, terminator included.
constexpr size_t kDescriptionUnits = 512;

// A processor's exceptions, each with the name it is shown by.
struct HardwareFault {
  DWORD code;
  const wchar_t* kind;
};
// Searched in order by findHardwareFault. A code missing here is not a hardware fault for
// isHardwareFault, and kindOf gives it the generic word. The last three floating-point codes share
// one name.
constexpr HardwareFault kHardwareFaults[] = {
    {EXCEPTION_ACCESS_VIOLATION, L"アクセス違反"},
    {EXCEPTION_IN_PAGE_ERROR, L"ページ読み込みエラー"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, L"整数のゼロ除算"},
    {EXCEPTION_INT_OVERFLOW, L"整数オーバーフロー"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, L"不正な命令"},
    {EXCEPTION_PRIV_INSTRUCTION, L"特権命令"},
    {EXCEPTION_STACK_OVERFLOW, L"スタックオーバーフロー"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, L"データの境界違反"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, L"配列の範囲外アクセス"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, L"浮動小数点のゼロ除算"},
    {EXCEPTION_FLT_INVALID_OPERATION, L"浮動小数点の不正な演算"},
    {EXCEPTION_FLT_OVERFLOW, L"浮動小数点オーバーフロー"},
    {EXCEPTION_FLT_UNDERFLOW, L"浮動小数点アンダーフロー"},
    {EXCEPTION_FLT_INEXACT_RESULT, L"浮動小数点例外"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, L"浮動小数点例外"},
    {EXCEPTION_FLT_STACK_CHECK, L"浮動小数点例外"},
};

const HardwareFault* findHardwareFault(unsigned long code) {
  for (const HardwareFault& f : kHardwareFaults)
    if (f.code == code) return &f;
  return nullptr;
}

const wchar_t* kindOf(unsigned long code) {
  const HardwareFault* f = findHardwareFault(code);
  return f ? f->kind : L"例外";
}

std::wstring moduleNameOf(const Fault& fault) {
  wchar_t name[kModuleNameUnits];
  // name needs no prior zeroing: moduleFileName empties it first, even for a null module.
  if (fault.module[0]) return fault.module;
  moduleFileName(moduleAt(fault.address), name);
  return name[0] ? name : L"(不明)";
}

}  // namespace

void recordFault(const EXCEPTION_RECORD& record, Fault& fault) {
  fault.code = record.ExceptionCode;
  fault.address = record.ExceptionAddress;
  fault.parameterCount = record.NumberParameters;
  // parameterCount keeps the full count while at most two values are stored. describeFault checks
  // for two before it reads parameters[1].
  for (unsigned i = 0; i < 2 && i < record.NumberParameters; ++i)
    fault.parameters[i] = static_cast<unsigned long>(record.ExceptionInformation[i]);
}

bool isHardwareFault(unsigned long code) { return findHardwareFault(code) != nullptr; }

HMODULE moduleAt(const void* address) {
  HMODULE module = nullptr;
  // No reference is taken, so there is nothing to release. The handle is only valid while the
  // module stays loaded.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

void moduleFileName(HMODULE module, wchar_t (&name)[kModuleNameUnits]) {
  name[0] = L'\0';
  wchar_t path[MAX_PATH] = {};
  DWORD n = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
  // A result of MAX_PATH or more means the path was cut short, and the name is then left empty.
  if (n == 0 || n >= MAX_PATH) return;
  const wchar_t* start = path;
  // The name starts after the last separator, a drive colon included: "C:\dir\qrn.dll" gives
  // "qrn.dll".
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') start = p + 1;
  wcsncpy(name, start, kModuleNameUnits - 1);
  name[kModuleNameUnits - 1] = L'\0';
}

std::wstring describeFault(const Fault& fault) {
  wchar_t text[kDescriptionUnits];
  const std::wstring module = moduleNameOf(fault);
  const auto codeAddress = reinterpret_cast<uintptr_t>(fault.address);
  if (fault.code == EXCEPTION_ACCESS_VIOLATION && fault.parameterCount >= 2) {
    // Parameter 0 is 1 for a write, 8 for an execute and 0 for a read. Any other value is also
    // shown as a read.
    const wchar_t* access = fault.parameters[0] == 1   ? L"書き込み"
                            : fault.parameters[0] == 8 ? L"実行"
                                                       : L"読み取り";
    swprintf(text, kDescriptionUnits,
             L"モジュール '%ls' のアドレス %08lX でアクセス違反が発生しました (アドレス %08lX の%ls)",
             module.c_str(), static_cast<unsigned long>(codeAddress), fault.parameters[1], access);
  } else {
    swprintf(text, kDescriptionUnits,
             L"モジュール '%ls' のアドレス %08lX で%lsが発生しました (例外コード %08lX)", module.c_str(),
             static_cast<unsigned long>(codeAddress), kindOf(fault.code), fault.code);
  }
  return text;
}

}  // namespace engine_guard
