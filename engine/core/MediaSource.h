// MediaSource: random access to a media file for parsers that follow the
// file's own structure. Parsers read the small headers the structure points
// to by positioned reads and step over bulky payloads by their sizes; a head
// window and a block cache make repeated small reads cheap.
//
// Two safety caps bound what one analysis may cost, whatever the file claims:
// the bytes fetched from the file and the number of positioned reads. Streams
// read by their clock (MPEG program and transport streams) scan in large
// sequential blocks under a budget of their own (scan). A cap is
// never an answer: when a read comes back short, a parser sets `truncated`
// only if the file itself is shorter than its structure declares (compare
// with size()), never because capped() is true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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

// Most bytes one analysis fetches from a file, all reads together.
constexpr size_t kReadBudget = 2 * 1024 * 1024;
// Most positioned reads one analysis makes, so a damaged file cannot make a
// parser seek forever.
constexpr size_t kMaxReads = 4096;
// Most bytes the sequential scans of one analysis fetch: 10 s of a 48 Mb/s
// stream read from its start and again back from its end.
constexpr size_t kScanBudget = 128 * 1024 * 1024;
// Largest block of a sequential scan. Its buffer is reused block after
// block; a larger one would only touch more fresh pages.
constexpr size_t kScanBlock = 256 * 1024;
// Largest head window any parser may ask for; its memory is reserved up
// front so that pointers into the head stay valid while it grows.
constexpr size_t kMaxHeadWindow = 512 * 1024;
// Head window enough to tell every format apart by its signature.
constexpr size_t kProbeWindow = 4 * 1024;
// Head window of the parsers that scan a stream from its start.
constexpr size_t kHeadWindow = kMaxHeadWindow;
// Positioned reads are fetched in aligned blocks of this size and cached.
constexpr size_t kCacheBlock = 4 * 1024;
// Blocks kept in the cache; reads larger than kDirectRead bypass it.
constexpr size_t kCacheBlocks = 64;
constexpr size_t kDirectRead = 64 * 1024;

class MediaSource {
 private:
  enum class Path;

 public:
  explicit MediaSource(FileAccess& file);

  uint64_t size() const { return size_; }
  // Bytes fetched from the file so far; never above kReadBudget.
  size_t bytesRead() const { return used_; }
  size_t budgetLeft() const { return kReadBudget - used_; }
  // Positioned reads made so far; never above kMaxReads.
  size_t readsMade() const { return reads_; }
  // True once a read came back short because a cap was reached.
  bool capped() const { return capped_; }

  // Reads [offset, offset + n) clamped to the file; served from the head
  // window and the block cache where they hold it. The result is shorter than
  // asked only at the end of the file or when a cap is reached.
  std::vector<uint8_t> read(uint64_t offset, size_t n);
  // Reads [offset, offset + n) clamped to the file into dst (room for n
  // bytes) for a sequential scan, which reuses its buffer: one positioned
  // read (the head window serves what it holds), counted against
  // kScanBudget rather than kReadBudget, never cached. Returns the count
  // read, short only at the end of the file or at a cap.
  size_t scan(uint64_t offset, uint8_t* dst, size_t n) { return readInto(offset, dst, n, Path::Sequential); }
  // Reads exactly n bytes into dst; false (and dst zeroed) when fewer came.
  bool readExact(uint64_t offset, void* dst, size_t n);
  // The first min(size, n, kMaxHeadWindow) bytes. The window grows when a
  // later call asks for more; data() stays valid while it grows.
  const std::vector<uint8_t>& head(size_t n = kHeadWindow);

 private:
  // One positioned read from the file under the read count and the budget
  // whose count is `used`.
  size_t fetch(uint64_t offset, uint8_t* dst, size_t n, size_t& used, size_t budget);
  size_t fetch(uint64_t offset, uint8_t* dst, size_t n) { return fetch(offset, dst, n, used_, kReadBudget); }
  // How bytes past the head window are fetched: through the block cache
  // under kReadBudget (read), or in one read under kScanBudget (scan).
  enum class Path { Cached, Sequential };
  size_t readInto(uint64_t offset, uint8_t* dst, size_t n, Path path);
  // Copies [offset, offset + n) through the block cache; the count copied.
  size_t readCached(uint64_t offset, uint8_t* dst, size_t n);

  FileAccess& file_;
  uint64_t size_;
  size_t used_ = 0;
  size_t scanUsed_ = 0;
  size_t reads_ = 0;
  bool capped_ = false;
  std::vector<uint8_t> head_;
  std::map<uint64_t, std::vector<uint8_t>> blocks_;  // block index -> bytes
  std::vector<uint64_t> blockOrder_;                  // oldest first, for eviction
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
