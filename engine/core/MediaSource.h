// MediaSource: random access to a media file under a fixed read budget, so the
// cost of an analysis does not grow with the file. Parsers ask for windows
// (a head window, a tail window, a few probes) and get at most what the budget
// and the file allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

// What a platform supplies: the file's size and positioned reads.
class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // Size of the file in bytes.
  virtual uint64_t size() const = 0;
  // Reads up to n bytes at offset into dst; returns the count read (0 at or
  // past the end, or on an error).
  virtual size_t readAt(uint64_t offset, void* dst, size_t n) = 0;
};

// Most bytes one analysis reads from a file, all windows together.
constexpr size_t kReadBudget = 1024 * 1024;
// Default size of the head window that every parser starts from.
constexpr size_t kHeadWindow = 512 * 1024;
// Default size of a tail window (for durations read from the last frames).
constexpr size_t kTailWindow = 128 * 1024;

class MediaSource {
 public:
  explicit MediaSource(FileAccess& file) : file_(file), size_(file.size()) {}

  uint64_t size() const { return size_; }
  // Bytes read so far; never above kReadBudget.
  size_t bytesRead() const { return used_; }
  size_t budgetLeft() const { return kReadBudget - used_; }

  // Reads [offset, offset + n) clamped to the file and to the budget left.
  // The result may be shorter than n (empty at the end or when spent).
  std::vector<uint8_t> read(uint64_t offset, size_t n);
  // The first min(size, n) bytes; cached, so repeated calls cost nothing.
  const std::vector<uint8_t>& head(size_t n = kHeadWindow);
  // The last min(size, n) bytes (not overlapping what head() has read when the
  // file is small: then it is served from the head).
  std::vector<uint8_t> tail(size_t n = kTailWindow);

 private:
  FileAccess& file_;
  uint64_t size_;
  size_t used_ = 0;
  std::vector<uint8_t> head_;
  bool headRead_ = false;
};

// FileAccess over a byte vector, for tests and fuzzing.
class MemoryFile : public FileAccess {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryFile(const uint8_t* data, size_t n) : bytes_(data, data + n) {}
  uint64_t size() const override { return bytes_.size(); }
  size_t readAt(uint64_t offset, void* dst, size_t n) override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace qrn
