/*
 * Builds what the report tests compare against: a report is the name line, the analysis lines, an
 * empty line and the version line joined with CR LF, and error messages are put together from
 * fixed Japanese text, an absolute path and the system's text for an error code.
 */
#include "ExpectedText.h"

namespace report {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr DWORD kFullPathCapacity = 1024;  // UTF-16 units

// FormatMessageW's buffer, freed with LocalFree.
struct LocalText {
  // Owns the buffer FormatMessageW allocates, so it is freed on every way out of systemText.
  LocalText() = default;
  ~LocalText() {
    if (text) LocalFree(text);
  }
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  wchar_t* text = nullptr;
};

// The absolute form of path against this process's current folder.
std::wstring absolutePath(const std::wstring& path) {
  wchar_t full[kFullPathCapacity];
  DWORD n = GetFullPathNameW(path.c_str(), kFullPathCapacity, full, nullptr);
  // GetFullPathNameW returns the size it needs when the buffer is too small and 0 on failure; in
  // both cases the path is returned as given.
  return n > 0 && n < kFullPathCapacity ? std::wstring(full, n) : path;
}

}  // namespace

const wchar_t kWriteErrorMessage[] = L"ストリームへの書き込みエラー";
const wchar_t kCaption[] = L"quorrin bat";

std::string reportBytes(const std::string& nameLine, const std::string& analysisLines,
                        const std::string& versionLine) {
  return nameLine + kLineEnd + analysisLines + kLineEnd + versionLine + kLineEnd;
}

std::wstring systemText(DWORD code) {
  LocalText buffer;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores the address of its own buffer at the
  // pointer passed, hence &buffer.text; language 0 lets the system choose.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
  std::wstring text = n > 0 && buffer.text ? std::wstring(buffer.text, n) : std::wstring();
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

std::wstring exceptionBoxText(const std::wstring& message) {
  // "abc" becomes "abc.", a message ending in "." or a blank stays as it is, and an empty message
  // stays empty.
  return !message.empty() && message.back() > L'.' ? message + L"." : message;
}

std::wstring createErrorMessage(const std::wstring& path, DWORD code) {
  return L"ファイル \"" + absolutePath(path) + L"\" を作成できません。" + systemText(code);
}

}  // namespace report
