#include "ExpectedText.h"

#include <cstdio>

namespace report {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr size_t kPrefixCapacity = 64;
constexpr DWORD kFullPathCapacity = 1024;  // UTF-16 units

struct LocalText {
  wchar_t* text = nullptr;
  ~LocalText() {
    if (text) LocalFree(text);
  }
};

}  // namespace

const wchar_t kWriteErrorMessage[] = L"ストリームへの書き込みエラー";
const wchar_t kCaption[] = L"quorrin bat";

std::string reportBytes(const std::string& nameLine, const std::string& analysisLines,
                        const std::string& versionLine, bool bom) {
  return (bom ? kBom : "") + nameLine + kLineEnd + analysisLines + kLineEnd + versionLine + kLineEnd;
}

std::string versionLine(int version, const char* word, const std::string& comment) {
  char prefix[kPrefixCapacity];
  std::snprintf(prefix, sizeof prefix, "quorrin DLL %.6d %s ", version, word);
  return prefix + comment;
}

std::wstring systemText(DWORD code) {
  LocalText buffer;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
  std::wstring text = n > 0 && buffer.text ? std::wstring(buffer.text, n) : std::wstring();
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

std::wstring exceptionBoxText(const std::wstring& message) {
  return !message.empty() && message.back() > L'.' ? message + L"." : message;
}

std::wstring absolutePath(const std::wstring& path) {
  wchar_t full[kFullPathCapacity];
  DWORD n = GetFullPathNameW(path.c_str(), kFullPathCapacity, full, nullptr);
  return n > 0 && n < kFullPathCapacity ? std::wstring(full, n) : path;
}

std::wstring createErrorMessage(const std::wstring& path, DWORD code) {
  return L"ファイル \"" + absolutePath(path) + L"\" を作成できません。" + systemText(code);
}

}  // namespace report
