#include "SavePath.h"

namespace vcl {

namespace {

const wchar_t kDevicePrefix[] = L"\\\\.\\";
const wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr size_t kPrefixLength = 4;

bool startsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The part after the last backslash.
std::wstring namePart(const std::wstring& path) {
  const size_t at = path.find_last_of(L'\\');
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

}  // namespace

SaveTarget ClassifySaveTarget(const std::wstring& absolute) {
  if (startsWith(absolute, kDevicePrefix) && absolute.find(L'\\', kPrefixLength) == std::wstring::npos)
    return SaveTarget::Device;
  // A drive letter's colon comes before the first backslash, never in the
  // name part of an absolute path.
  if (namePart(absolute).find(L':') != std::wstring::npos) return SaveTarget::Stream;
  return SaveTarget::File;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t at = path.find_last_of(L'\\');
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring LongPathForm(const std::wstring& absolute) {
  if (startsWith(absolute, kLongPrefix) || startsWith(absolute, kDevicePrefix)) return absolute;
  if (startsWith(absolute, L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return kLongPrefix + absolute;
}

}  // namespace vcl
