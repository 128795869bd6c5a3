// SpanReader: a cursor over bytes of the file that may lie in several pieces
// (an Ogg packet spread over pages, or one FLAC metadata block), read by
// positioned reads only as far as the parser asks. Large values (cover art
// in a comment) are stepped over without being read.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaSource.h"

namespace qrn {

class SpanReader {
 public:
  explicit SpanReader(MediaSource& src) : src_(&src) {}

  // Appends length bytes at the file offset to the end of the range; false
  // (and nothing added) once kMaxPieces are held.
  bool add(uint64_t offset, uint64_t length);

  uint64_t size() const { return size_; }
  uint64_t pos() const { return pos_; }
  uint64_t remaining() const { return size_ - pos_; }
  // True once a read or skip asked for more than remained, or the file
  // ended early.
  bool failed() const { return failed_; }

  bool skip(uint64_t n);
  uint8_t u8();
  uint32_t le32();
  uint32_t be32();
  // The next n bytes (fewer only on failure), the cursor moved past them.
  std::vector<uint8_t> bytes(size_t n);
  // The next n bytes without moving the cursor (fewer at the end).
  std::vector<uint8_t> peek(size_t n);

  // Pieces one range may have (an Ogg packet of tens of megabytes).
  static constexpr size_t kMaxPieces = 4096;

 private:
  struct Piece {
    uint64_t offset;   // in the file
    uint64_t start;    // in the range
    uint64_t length;
  };

  // Copies [at, at + n) of the range; fewer bytes when the file is short.
  std::vector<uint8_t> readRange(uint64_t at, size_t n);

  MediaSource* src_;
  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace qrn
