/*
 * Maps a range of the file held in pieces onto positioned reads of the source. add appends pieces,
 * merging one that starts where the last ends, and records where each begins in the range, so
 * readRange can binary-search for the piece under a range offset. The cursor reads u8, le32 and
 * be32 go through bytes, which flags failure and moves the cursor to the end when more is asked
 * than remains; those readers then return 0.
 */
#include "SpanReader.h"

#include <algorithm>

#include "../../ByteReader.h"

namespace qrn {

bool SpanReader::add(uint64_t offset, uint64_t length) {
  if (length == 0) return true;
  // Contiguous with the last piece: extend it (the segments of one page).
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    if (last.offset + last.length == offset) {
      last.length += length;
      size_ += length;
      return true;
    }
  }
  if (pieces_.size() >= kMaxPieces) return false;
  // The start is the range size before this piece, so starts rise strictly and the search in
  // readRange stays valid: pieces of 10 and 5 bytes start at 0 and 10.
  pieces_.push_back({offset, size_, length});
  size_ += length;
  return true;
}

std::vector<uint8_t> SpanReader::readRange(uint64_t at, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  // The first piece that ends after at.
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                             [](uint64_t v, const Piece& p) { return v < p.start + p.length; });
  for (; it != pieces_.end() && out.size() < n; ++it) {
    // Only the first piece found is entered part way; each later one begins exactly where the
    // bytes so far end, giving 0.
    uint64_t inPiece = at + out.size() - it->start;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n - out.size(), it->length - inPiece));
    std::vector<uint8_t> got = src_->read(it->offset + inPiece, take);
    out.insert(out.end(), got.begin(), got.end());
    // A short read means the file ended; later pieces are left unread, so the result is always a
    // prefix of the range.
    if (got.size() < take) break;
  }
  return out;
}

bool SpanReader::skip(uint64_t n) {
  if (n > remaining()) {
    failed_ = true;
    pos_ = size_;
    return false;
  }
  pos_ += n;
  return true;
}

std::vector<uint8_t> SpanReader::peek(size_t n) {
  return readRange(pos_, static_cast<size_t>(std::min<uint64_t>(n, remaining())));
}

std::vector<uint8_t> SpanReader::bytes(size_t n) {
  if (n > remaining()) {
    failed_ = true;
    pos_ = size_;
    return {};
  }
  std::vector<uint8_t> out = readRange(pos_, n);
  // The cursor still moves past all n, so later reads keep their positions while failed() reports
  // the gap.
  if (out.size() < n) failed_ = true;
  pos_ += n;
  return out;
}

uint8_t SpanReader::u8() {
  std::vector<uint8_t> b = bytes(1);
  return b.size() == 1 ? b[0] : 0;
}

uint32_t SpanReader::le32() {
  std::vector<uint8_t> b = bytes(4);
  return b.size() == 4 ? ByteReader::loadLe32(b.data()) : 0;
}

uint32_t SpanReader::be32() {
  std::vector<uint8_t> b = bytes(4);
  return b.size() == 4 ? ByteReader::loadBe32(b.data()) : 0;
}

}  // namespace qrn
