#include "MediaSource.h"

#include <algorithm>
#include <cstring>

namespace qrn {

std::vector<uint8_t> MediaSource::read(uint64_t offset, size_t n) {
  std::vector<uint8_t> out;
  if (offset >= size_) return out;
  uint64_t avail = size_ - offset;
  size_t want = static_cast<size_t>(std::min<uint64_t>({uint64_t(n), avail, uint64_t(budgetLeft())}));
  if (want == 0) return out;
  out.resize(want);
  size_t got = file_.readAt(offset, out.data(), want);
  out.resize(got);
  used_ += got;
  return out;
}

const std::vector<uint8_t>& MediaSource::head(size_t n) {
  if (!headRead_) {
    head_ = read(0, n);
    headRead_ = true;
  }
  return head_;
}

std::vector<uint8_t> MediaSource::tail(size_t n) {
  if (size_ <= head_.size()) {
    // The head already holds the whole file.
    size_t take = std::min(n, head_.size());
    return std::vector<uint8_t>(head_.end() - take, head_.end());
  }
  uint64_t start = size_ > n ? size_ - n : 0;
  // Do not pay twice for bytes the head window already holds.
  if (headRead_ && start < head_.size()) start = head_.size();
  return read(start, static_cast<size_t>(size_ - start));
}

size_t MemoryFile::readAt(uint64_t offset, void* dst, size_t n) {
  if (offset >= bytes_.size()) return 0;
  size_t take = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
  std::memcpy(dst, bytes_.data() + offset, take);
  return take;
}

}  // namespace qrn
