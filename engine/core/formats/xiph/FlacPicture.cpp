#include "FlacPicture.h"

#include "../../ByteReader.h"
#include "../tags/Cover.h"

namespace qrn {

namespace {

// Picture type, MIME length, description length, width, height, depth,
// colours and data length: eight 32-bit fields.
constexpr uint64_t kFixedFields = 32;
// Bytes of the data read to tell the picture's type.
constexpr size_t kSignatureBytes = 16;
// The picture type of a front cover.
constexpr uint32_t kFrontCover = 3;

}  // namespace

bool parsePicture(const uint8_t* prefix, size_t n, uint64_t blockSize, CoverInfo& out) {
  ByteReader r(prefix, n);
  bool front = r.be32() == kFrontCover;
  uint32_t mimeLength = r.be32();
  r.skip(mimeLength);
  uint32_t descriptionLength = r.be32();
  r.skip(descriptionLength);
  r.skip(16);  // width, height, colour depth, indexed colours
  uint32_t dataLength = r.be32();
  if (r.failed()) return false;
  // The header and the data must fit in the block.
  uint64_t header = kFixedFields + uint64_t(mimeLength) + descriptionLength;
  if (header > blockSize || dataLength > blockSize - header || dataLength == 0) return false;
  size_t signature = r.remaining() < kSignatureBytes ? r.remaining() : kSignatureBytes;
  if (signature > dataLength) signature = dataLength;
  out.type = imageTypeOf(r.here(), signature);
  out.bytes = dataLength;
  out.front = front;
  return true;
}

}  // namespace qrn
