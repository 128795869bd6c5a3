/*
 * Turns an EngineScript into the text of the scripted engine's script file: one key=value line per
 * answer, with the report text and the comment written as lowercase hex so that any bytes,
 * including zeros, line breaks and '=', fit on one line.
 */
#include "EngineScript.h"

#include <cstdio>

#include "tests/engines/Script.h"

namespace report {
namespace {

constexpr size_t kHexDigitsPerByte = 3;  // two digits and the terminator

std::string hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char digits[kHexDigitsPerByte];
    // The char is taken as unsigned so high bytes do not sign-extend: 0xe9 becomes "e9" and 0x0a
    // becomes "0a".
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

// Under qemu-user page 0 can be writable, so the fault reads instead.
std::string faultLines(const EngineScript& script) {
  return script.faultCall.empty() ? std::string() : "fault=" + script.faultCall + "\nfaultkind=read\n";
}

}  // namespace

const wchar_t kScriptFileName[] = L"qrnscript.txt";
const wchar_t kEngineLogName[] = L"qrnlog.txt";

size_t engineCommentCapacity() { return engine_script::kCommentCapacity; }

std::string scriptText(const EngineScript& script) {
  return "version=" + std::to_string(script.version) + "\nunicode1=" + std::to_string(script.firstUnicode) +
         "\nunicode2=" + std::to_string(script.secondUnicode) + "\ntext=" + hex(script.reportText) +
         "\ncomment=" + hex(script.comment) + "\noverrun=" + std::to_string(script.overrun) + "\n" +
         faultLines(script);
}

}  // namespace report
