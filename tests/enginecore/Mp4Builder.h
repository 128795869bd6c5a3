// Mp4Builder: MP4 files put together box by box for the core tests, as
// PieceFiles: a run of zeros of any length inside a box (a sample table, a
// picture, media data) costs nothing, so movies of hours and gigabytes are
// cheap. Real boxes come from the fixtures through parseBoxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PieceFile.h"
#include "TestBytes.h"

namespace qrn::test {

struct BoxPlan {
  std::string type;               // four bytes ("\xa9nam" for ©nam)
  Bytes payload;                  // body bytes before the children
  uint64_t zeros = 0;             // zero bytes after the payload
  std::vector<BoxPlan> children;
  bool largeSize = false;         // a 64-bit size after the type
  // Whole box, header included.
  uint64_t size() const;
};

BoxPlan leaf(const std::string& type, Bytes payload, uint64_t zeros = 0);
BoxPlan node(const std::string& type, std::vector<BoxPlan> children, Bytes payload = {});

// The boxes in bytes; moov, trak, mdia, minf, stbl, udta, edts, dinf, mvex
// and ilst are opened into children, meta after its version and flags.
std::vector<BoxPlan> parseBoxes(const Bytes& bytes);
// The first box along a path of types ("moov/trak/mdia"); null when absent.
BoxPlan* findBox(std::vector<BoxPlan>& boxes, const std::string& path);

// A file written front to back; zeros are left as gaps between pieces.
class SparseFile {
 public:
  void add(const BoxPlan& box);
  void addBytes(const Bytes& bytes);
  void addZeros(uint64_t n) { size_ += n; }
  uint64_t size() const { return size_; }
  PieceFile file() const { return PieceFile(pieces_, size_); }
  // The file cut to its first n bytes.
  PieceFile cutTo(uint64_t n) const { return PieceFile(pieces_, n < size_ ? n : size_); }

 private:
  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
};

}  // namespace qrn::test
