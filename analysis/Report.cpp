/*
 * Produces the report's pieces: engine text converted from the ANSI code page, the media name, a
 * fixed-size version line, and the joined output path in OutputPath. Both the conversion and the
 * version line use boundedLength, so neither reads past the byte capacity the caller gives.
 */
#include "Report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "AnsiText.h"
#include "FileSave.h"
#include "RunSettings.h"
#include "SysUtils.h"

wchar_t OutputPath[kOutputPathCapacity];

namespace {

// memchr looks at no more than capacity bytes, so an unterminated buffer is never overrun.
size_t boundedLength(const char* text, size_t capacity) {
  const void* zero = std::memchr(text, 0, capacity);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : capacity;
}

// The longest prefix of text[0, n) that ends on a character boundary of the
// ANSI code page and is at most limit bytes long.
size_t characterPrefix(const char* text, size_t n, size_t limit) {
  if (n <= limit) return n;
  const UINT codePage = GetACP();
  size_t at = 0;
  while (at < n) {
    size_t step = 1;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (codePage == CP_UTF8) {
      // Continuation bytes (0x80–0xBF) count as one step each. For example, with "a" followed by a
      // three-byte character and a limit of 3, the loop stops at 1.
      step = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    } else if (IsDBCSLeadByteEx(codePage, byte)) {
      step = 2;
    }
    // Written as a subtraction, this cannot overflow, and at never passes limit.
    if (step > limit - at) break;
    at += step;
  }
  return at;
}

}  // namespace

std::wstring ReportTextToWide(const char* text, size_t capacity) {
  return vcl::AnsiToWide(text, boundedLength(text, capacity));
}

std::wstring MediaFileName(const wchar_t* mediaPath) { return vcl::ExtractFileName(mediaPath); }

void FormatVersionLine(char (&line)[kVersionLineSize], int32_t version, const char* edition,
                       const char* comment, size_t commentCapacity) {
  char prefix[64];
  int prefixLength = snprintf(prefix, sizeof prefix, "quorrin DLL %.6d %s ", static_cast<int>(version), edition);
  // Leaves one byte for the terminating zero.
  size_t room = kVersionLineSize - 1 - static_cast<size_t>(prefixLength);
  size_t commentLength = characterPrefix(comment, boundedLength(comment, commentCapacity), room);
  // Zeroing the whole line first terminates it and clears any bytes after the comment.
  std::memset(line, 0, sizeof line);
  std::memcpy(line, prefix, static_cast<size_t>(prefixLength));
  std::memcpy(line + prefixLength, comment, commentLength);
}

void BuildOutputPath() {
  std::wstring joined = std::wstring(OutputFolder) + OutputFileName;
  // >= leaves room for the zero terminator.
  if (joined.size() >= kOutputPathCapacity)
    throw vcl::EFCreateError(vcl::CreateErrorMessage(joined, ERROR_FILENAME_EXCED_RANGE));
  wmemset(OutputPath, 0, kOutputPathCapacity);
  wmemcpy(OutputPath, joined.c_str(), joined.size());
}
