#include "PieceFile.h"

#include <algorithm>
#include <cstring>

namespace qrn::test {

size_t PieceFile::readAt(uint64_t offset, void* dst, size_t n) {
  if (offset >= size_) return 0;
  size_t take = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  auto* out = static_cast<uint8_t*>(dst);
  std::memset(out, 0, take);
  for (const auto& p : pieces_) {
    uint64_t from = std::max(offset, p.offset), to = std::min(offset + take, p.offset + p.bytes.size());
    if (from < to)
      std::memcpy(out + (from - offset), p.bytes.data() + (from - p.offset), static_cast<size_t>(to - from));
  }
  total_ += take;
  return take;
}

}  // namespace qrn::test
