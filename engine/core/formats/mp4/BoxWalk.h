// BoxWalk: the child boxes of a range of the file, found by positioned reads
// of their headers. Bodies are read only when asked and only up to a cap, so
// sample tables, pictures and media data are stepped over by their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaSource.h"

namespace qrn {

// Children visited in one box before the walk gives up (a damaged file may
// declare thousands of tiny boxes).
constexpr int kMaxChildBoxes = 1024;
// The end of a walk over the top level: boxes keep the ends they declare.
constexpr uint64_t kWholeFile = UINT64_MAX;

struct PlacedBox {
  uint32_t type = 0;
  uint64_t start = 0;         // file offset of the header
  uint64_t body = 0;          // file offset of the body
  uint64_t end = 0;           // end of the box, clipped to its parent
  bool pastFile = false;      // the box declares an end past the end of the file
  uint64_t bodySize() const { return end - body; }
};

class BoxWalk {
 public:
  // The boxes in [begin, end) of the file; end may lie past the file's end
  // (kWholeFile: the top level, where a box may declare more than the file
  // holds).
  BoxWalk(MediaSource& src, uint64_t begin, uint64_t end, int maxBoxes = kMaxChildBoxes);
  // The children of a box, after `skip` bytes of its body (full-box fields).
  BoxWalk(MediaSource& src, const PlacedBox& parent, uint64_t skip = 0);

  // The next box; false at the end, on a damaged header, or after a box that
  // overran its parent (it is returned clipped, then the walk stops).
  bool next(PlacedBox& out);
  // Offset where the next header is expected, or of the damaged header
  // that stopped the walk.
  uint64_t position() const { return pos_; }
  // True when a header that does not fit its parent stopped the walk.
  bool damaged() const { return damaged_; }
  // True when the walk has visited as many boxes as it may.
  bool boundReached() const { return left_ <= 0; }
  // Goes on from another offset inside the range (a box found by an index).
  void restartAt(uint64_t offset) {
    if (offset <= end_) pos_ = offset, damaged_ = false;
  }

 private:
  MediaSource& src_;
  uint64_t pos_;
  uint64_t end_;
  int left_;
  bool damaged_ = false;
};

// The first min(cap, body size) bytes of a box's body; fewer where the file
// ends or a read cap is reached.
std::vector<uint8_t> readBody(MediaSource& src, const PlacedBox& box, size_t cap);

}  // namespace qrn
