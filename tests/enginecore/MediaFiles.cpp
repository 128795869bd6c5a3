/*
 * Locates and opens the test media. It covers the compiled-in fixture directory, an optional
 * large-file directory from the environment, sorted fixture lists without sidecar files, a
 * damaged-name check, gtest parameter names, and DiskFile, which reads at 64-bit offsets and
 * counts the bytes returned.
 */
#include "MediaFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qrn::test {

std::string mediaDir() { return QRN_MEDIA_DIR; }

namespace {

std::vector<std::string> fixturesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // The error code makes a missing directory yield an empty list instead of throwing. Sorting
  // keeps the test order stable.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || ext == ".ffprobe" || ext == ".delay" || ext == ".sh" || ext == ".stamp" ||
        ext == ".override")
      continue;
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> mediaFixtures() { return fixturesIn(mediaDir()); }

bool isDamaged(const std::string& name) {
  for (const char* prefix : {"truncated-", "garbage-", "corrupted-", "crash-"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string largeMediaDir() {
  const char* dir = std::getenv("QRN_LARGE_MEDIA_DIR");
  // When the variable is unset, allMediaPaths lists only the compiled-in fixtures.
  return dir ? dir : "";
}

std::vector<std::string> allMediaPaths() {
  std::vector<std::string> paths;
  for (const auto& name : mediaFixtures()) paths.push_back(mediaDir() + "/" + name);
  if (!largeMediaDir().empty())
    for (const auto& name : fixturesIn(largeMediaDir())) paths.push_back(largeMediaDir() + "/" + name);
  return paths;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixtureTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string file = info.param;
  std::string name;
  if (!largeMediaDir().empty() && file.rfind(largeMediaDir() + "/", 0) == 0) name = "large_";
  file = file.substr(file.find_last_of('/') + 1);
  // For example, "mkv-h264-vorbis.mkv" becomes "mkv_h264_vorbis_mkv".
  for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

DiskFile::DiskFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
#ifdef _WIN32
  if (file_ && _fseeki64(file_, 0, SEEK_END) == 0) size_ = static_cast<uint64_t>(_ftelli64(file_));
#else
  if (file_ && fseeko(file_, 0, SEEK_END) == 0) size_ = static_cast<uint64_t>(ftello(file_));
#endif
}

DiskFile::~DiskFile() {
  if (file_) std::fclose(file_);
}

size_t DiskFile::readAt(uint64_t offset, void* dst, size_t n) {
#ifdef _WIN32
  // Every read seeks first, so calls may come in any order. A failed open or seek reads 0 bytes,
  // and bytesRead_ counts only what fread returned.
  if (!file_ || _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) return 0;
#else
  if (!file_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
#endif
  size_t got = std::fread(dst, 1, n, file_);
  bytesRead_ += got;
  return got;
}

}  // namespace qrn::test
