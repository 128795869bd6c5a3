/*
 * Converts between UTF-16 and byte encodings. One decoder and one encoder each wrap a size query
 * followed by the real conversion. The four public functions differ only in the code page they
 * pass.
 */
#include "Text.h"

#include <climits>

namespace harness {
namespace {

std::wstring decode(const std::string& bytes, UINT codePage) {
  // The API takes int lengths, so empty or longer input returns empty; a failed size query also
  // gives 0 and an empty result.
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

std::string encode(const std::wstring& text, UINT codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  // With no output buffer the call returns the byte count needed, which sizes out exactly.
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

std::wstring toUtf16(const std::string& utf8) { return decode(utf8, CP_UTF8); }
std::string toUtf8(const std::wstring& text) { return encode(text, CP_UTF8); }
std::string toCodePage(const std::wstring& text, UINT codePage) { return encode(text, codePage); }
std::wstring fromCodePage(const std::string& bytes, UINT codePage) {
  return decode(bytes, codePage);
}

}  // namespace harness
