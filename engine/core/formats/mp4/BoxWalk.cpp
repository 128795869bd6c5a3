#include "BoxWalk.h"

#include <algorithm>

#include "Box.h"

namespace qrn {

BoxWalk::BoxWalk(MediaSource& src, uint64_t begin, uint64_t end, int maxBoxes)
    : src_(src), pos_(begin), end_(end < begin ? begin : end), left_(maxBoxes) {}

BoxWalk::BoxWalk(MediaSource& src, const PlacedBox& parent, uint64_t skip)
    : BoxWalk(src, skip < parent.bodySize() ? parent.body + skip : parent.end, parent.end) {}

bool BoxWalk::next(PlacedBox& out) {
  if (damaged_ || left_ <= 0 || end_ - pos_ < 8) return false;
  --left_;
  size_t want = end_ - pos_ < kLongHeader ? static_cast<size_t>(end_ - pos_) : kLongHeader;
  std::vector<uint8_t> bytes = src_.read(pos_, want);
  // Nothing more to read: the file ends here.
  if (bytes.size() < 8) return false;
  ByteReader r(bytes.data(), bytes.size());
  BoxHeader h;
  if (!readBoxHeader(r, h)) {
    damaged_ = true;
    return false;
  }
  uint64_t room = end_ - pos_;
  uint64_t fileLeft = src_.size() > pos_ ? src_.size() - pos_ : 0;
  // Size 0: the box runs to the end of its parent, or of the file where
  // that comes first.
  uint64_t size = h.size == 0 ? std::min(room, fileLeft) : h.size;
  if (h.headerSize > room || h.headerSize > size) {
    damaged_ = true;
    return false;
  }
  out.type = h.type;
  out.start = pos_;
  out.body = pos_ + h.headerSize;
  out.pastFile = size > fileLeft;
  if (size > room) {
    // Overruns its parent: keep what the parent holds, then stop.
    out.end = end_;
    pos_ = end_;
  } else {
    out.end = pos_ + size;
    pos_ = out.end;
  }
  return true;
}

std::vector<uint8_t> readBody(MediaSource& src, const PlacedBox& box, size_t cap) {
  uint64_t n = box.bodySize() < cap ? box.bodySize() : cap;
  return src.read(box.body, static_cast<size_t>(n));
}

}  // namespace qrn
