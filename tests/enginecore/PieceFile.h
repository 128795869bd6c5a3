// PieceFile: a virtual file made of byte pieces at given offsets with zeros
// between them, so that files of gigabytes cost nothing in tests. Counts the
// bytes the engine reads.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MediaSource.h"

namespace qrn::test {

struct Piece {
  uint64_t offset;
  std::vector<uint8_t> bytes;
};

class PieceFile : public FileAccess {
 public:
  PieceFile(std::vector<Piece> pieces, uint64_t size) : pieces_(std::move(pieces)), size_(size) {}
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override;
  // Bytes handed out so far.
  uint64_t total() const { return total_; }

 private:
  std::vector<Piece> pieces_;
  uint64_t size_;
  uint64_t total_ = 0;
};

}  // namespace qrn::test
