#include "EngineGuard.h"

#include <windows.h>
#include <intrin.h>

#include <cstdio>
#include <cwchar>

namespace engine_guard {

namespace {

// A structured-exception registration record on the stack, as the system
// walks them from fs:[0], followed by what the handler needs to resume.
struct GuardFrame {
  GuardFrame* previous;
  void* handler;
  void* resumePoint[5];  // __builtin_setjmp buffer
  Fault* fault;
};

EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  // During an unwind the handler has nothing to clean up.
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  Fault& fault = *frame->fault;
  fault.code = record->ExceptionCode;
  fault.address = record->ExceptionAddress;
  fault.parameterCount = record->NumberParameters;
  for (unsigned i = 0; i < 2 && i < record->NumberParameters; ++i)
    fault.parameters[i] = static_cast<unsigned long>(record->ExceptionInformation[i]);
  // Let the handlers the engine registered inside the call clean up, leaving
  // this frame at the head of the chain, then resume after the call.
  RtlUnwind(frame, nullptr, record, nullptr);
  __builtin_longjmp(frame->resumePoint, 1);
}

GuardFrame* chainHead() { return reinterpret_cast<GuardFrame*>(__readfsdword(0)); }
void setChainHead(GuardFrame* frame) { __writefsdword(0, reinterpret_cast<unsigned long>(frame)); }

const wchar_t* kindOf(unsigned long code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return L"アクセス違反";
    case EXCEPTION_IN_PAGE_ERROR: return L"ページ読み込みエラー";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return L"整数のゼロ除算";
    case EXCEPTION_INT_OVERFLOW: return L"整数オーバーフロー";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return L"不正な命令";
    case EXCEPTION_PRIV_INSTRUCTION: return L"特権命令";
    case EXCEPTION_STACK_OVERFLOW: return L"スタックオーバーフロー";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return L"データの境界違反";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return L"配列の範囲外アクセス";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return L"浮動小数点のゼロ除算";
    case EXCEPTION_FLT_INVALID_OPERATION: return L"浮動小数点の不正な演算";
    case EXCEPTION_FLT_OVERFLOW: return L"浮動小数点オーバーフロー";
    case EXCEPTION_FLT_UNDERFLOW: return L"浮動小数点アンダーフロー";
    case EXCEPTION_FLT_INEXACT_RESULT: case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK: return L"浮動小数点例外";
    default: return L"例外";
  }
}

std::wstring moduleNameAt(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return L"(不明)";
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"(不明)";
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  return name;
}

}  // namespace

bool callUnderGuard(void (*fn)(void*), void* context, Fault& fault) {
  GuardFrame frame = {};
  frame.handler = reinterpret_cast<void*>(&guardHandler);
  frame.fault = &fault;
  frame.previous = chainHead();
  if (__builtin_setjmp(frame.resumePoint)) {
    setChainHead(frame.previous);
    return false;
  }
  setChainHead(&frame);
  fn(context);
  setChainHead(frame.previous);
  return true;
}

std::wstring describeFault(const Fault& fault) {
  wchar_t text[512];
  const std::wstring module = moduleNameAt(fault.address);
  const auto codeAddress = reinterpret_cast<uintptr_t>(fault.address);
  if (fault.code == EXCEPTION_ACCESS_VIOLATION && fault.parameterCount >= 2) {
    const wchar_t* access = fault.parameters[0] == 1   ? L"書き込み"
                            : fault.parameters[0] == 8 ? L"実行"
                                                       : L"読み取り";
    swprintf(text, sizeof text / sizeof text[0],
             L"モジュール '%ls' のアドレス %08lX でアクセス違反が発生しました (アドレス %08lX の%ls)",
             module.c_str(), static_cast<unsigned long>(codeAddress), fault.parameters[1], access);
  } else {
    swprintf(text, sizeof text / sizeof text[0],
             L"モジュール '%ls' のアドレス %08lX で%lsが発生しました (例外コード %08lX)", module.c_str(),
             static_cast<unsigned long>(codeAddress), kindOf(fault.code), fault.code);
  }
  return text;
}

}  // namespace engine_guard
