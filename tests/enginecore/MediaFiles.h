// Helpers for the core tests: the fixture folder and file loading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MediaSource.h"

namespace qrn::test {

// Absolute path of tests/media.
std::string mediaDir();
// The media fixtures (not the .ffprobe/.delay/.override/.sh files beside them), sorted.
std::vector<std::string> mediaFixtures();
// Folder of the large fixtures built at test time (QRN_LARGE_MEDIA_DIR);
// empty when the run has none.
std::string largeMediaDir();
// Full paths of every fixture: tests/media, then the large ones.
std::vector<std::string> allMediaPaths();
// True for the damaged copies (named truncated-*, garbage-*, corrupted-* or
// crash-*), which only have to be analysed without a crash.
bool isDamaged(const std::string& name);
// The whole file; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
// A fixture's name as a test name: anything but letters and digits becomes "_";
// a full path is named by its file name, large fixtures with a "large_" prefix.
std::string fixtureTestName(const ::testing::TestParamInfo<std::string>& info);

// A file on disk read by positioned reads, counting what is read: large
// fixtures do not fit in memory.
class DiskFile : public FileAccess {
 public:
  explicit DiskFile(const std::string& path);
  ~DiskFile() override;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  bool opened() const { return file_ != nullptr; }
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override;
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t bytesRead_ = 0;
};

}  // namespace qrn::test
