#include "Box.h"

namespace qrn {

namespace {

constexpr uint32_t kShortHeader = 8;

}  // namespace

bool readBoxHeader(ByteReader& r, BoxHeader& out) {
  if (!r.has(kShortHeader)) return false;
  uint32_t size32 = r.be32();
  out.type = r.be32();
  out.headerSize = kShortHeader;
  out.size = size32;
  if (size32 == 1) {
    // Size 1: a 64-bit size follows the type.
    if (!r.has(8)) return false;
    out.size = r.be64();
    out.headerSize = kLongHeader;
  }
  return out.size == 0 || out.size >= out.headerSize;
}

bool nextBox(ByteReader& r, Box& out) {
  BoxHeader h;
  if (!readBoxHeader(r, h)) return false;
  out.type = h.type;
  // Size 0: the box runs to the end of its parent.
  uint64_t body = h.size == 0 ? r.remaining() : h.size - h.headerSize;
  out.cut = body > r.remaining();
  ByteReader copy = r;
  out.body = copy.sub(body);
  r.skip(out.cut ? r.remaining() : body);
  return true;
}

}  // namespace qrn
