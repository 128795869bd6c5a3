#include "MediaSource.h"

#include <algorithm>
#include <cstring>

namespace qrn {

MediaSource::MediaSource(FileAccess& file) : file_(file), size_(file.size()) {
  // Reserved once so that growing the head never moves its bytes.
  head_.reserve(static_cast<size_t>(std::min<uint64_t>(size_, kMaxHeadWindow)));
}

size_t MediaSource::fetch(uint64_t offset, uint8_t* dst, size_t n, size_t& used, size_t budget) {
  if (n == 0) return 0;
  if (reads_ >= kMaxReads) {
    capped_ = true;
    return 0;
  }
  size_t take = std::min(n, budget - used);
  if (take < n) capped_ = true;
  if (take == 0) return 0;
  ++reads_;
  size_t got = file_.readAt(offset, dst, take);
  used += got;
  return got;
}

size_t MediaSource::readCached(uint64_t offset, uint8_t* dst, size_t n) {
  size_t copied = 0;
  while (copied < n) {
    uint64_t at = offset + copied;
    uint64_t index = at / kCacheBlock;
    auto it = blocks_.find(index);
    if (it == blocks_.end()) {
      // Fetch the run of missing blocks up to the last one needed in one read.
      uint64_t last = (offset + n - 1) / kCacheBlock;
      uint64_t end = index;
      while (end < last && blocks_.find(end + 1) == blocks_.end()) ++end;
      uint64_t from = index * kCacheBlock;
      uint64_t to = std::min<uint64_t>((end + 1) * kCacheBlock, size_);
      std::vector<uint8_t> run(static_cast<size_t>(to - from));
      run.resize(fetch(from, run.data(), run.size()));
      for (uint64_t b = index; b <= end; ++b) {
        size_t start = static_cast<size_t>((b - index) * kCacheBlock);
        if (start >= run.size()) break;
        size_t stop = std::min(run.size(), start + kCacheBlock);
        // A short block (end of file or a cap) is kept only when the file
        // really ends there, so a later read cannot mistake it for the end.
        if (stop - start < kCacheBlock && b * kCacheBlock + (stop - start) < size_) break;
        blocks_[b].assign(run.begin() + static_cast<ptrdiff_t>(start), run.begin() + static_cast<ptrdiff_t>(stop));
        blockOrder_.push_back(b);
      }
      while (blocks_.size() > kCacheBlocks) {
        blocks_.erase(blockOrder_.front());
        blockOrder_.erase(blockOrder_.begin());
      }
      it = blocks_.find(index);
      if (it == blocks_.end()) {
        // Not even the first block arrived whole: hand over what did.
        size_t inRun = static_cast<size_t>(at - from);
        size_t take = inRun < run.size() ? std::min(n - copied, run.size() - inRun) : 0;
        std::memcpy(dst + copied, run.data() + inRun, take);
        return copied + take;
      }
    }
    const std::vector<uint8_t>& block = it->second;
    size_t inBlock = static_cast<size_t>(at - index * kCacheBlock);
    if (inBlock >= block.size()) break;
    size_t take = std::min(n - copied, block.size() - inBlock);
    std::memcpy(dst + copied, block.data() + inBlock, take);
    copied += take;
    if (block.size() < kCacheBlock) break;  // the file ends in this block
  }
  return copied;
}

size_t MediaSource::readInto(uint64_t offset, uint8_t* dst, size_t n, Path path) {
  if (offset >= size_ || n == 0) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  size_t got = 0;
  if (offset < head_.size()) {
    got = std::min(n, head_.size() - static_cast<size_t>(offset));
    std::memcpy(dst, head_.data() + offset, got);
  }
  if (got < n) {
    uint64_t at = offset + got;
    size_t want = n - got;
    if (path == Path::Sequential) got += fetch(at, dst + got, want, scanUsed_, kScanBudget);
    else got += want >= kDirectRead ? fetch(at, dst + got, want) : readCached(at, dst + got, want);
  }
  return got;
}

std::vector<uint8_t> MediaSource::read(uint64_t offset, size_t n) {
  std::vector<uint8_t> out;
  // Nothing to copy: an empty vector has no buffer to copy into.
  if (offset >= size_ || n == 0) return out;
  out.resize(static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
  out.resize(readInto(offset, out.data(), out.size(), Path::Cached));
  return out;
}

bool MediaSource::readExact(uint64_t offset, void* dst, size_t n) {
  std::vector<uint8_t> bytes = read(offset, n);
  if (bytes.size() != n) {
    std::memset(dst, 0, n);
    return false;
  }
  std::memcpy(dst, bytes.data(), n);
  return true;
}

const std::vector<uint8_t>& MediaSource::head(size_t n) {
  size_t want = static_cast<size_t>(std::min<uint64_t>({uint64_t(n), size_, uint64_t(kMaxHeadWindow)}));
  size_t have = head_.size();
  if (want > have) {
    // Within the reserved capacity: the bytes already handed out stay put.
    head_.resize(want);
    size_t got = fetch(have, head_.data() + have, want - have);
    head_.resize(have + got);
  }
  return head_;
}

size_t MemoryFile::readAt(uint64_t offset, void* dst, size_t n) {
  if (offset >= bytes_.size()) return 0;
  size_t take = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
  std::memcpy(dst, bytes_.data() + offset, take);
  return take;
}

}  // namespace qrn
