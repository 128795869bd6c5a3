#include "Klv.h"

#include <algorithm>

namespace qrn::mxf {

namespace {

// Key, the length's first byte and at most eight more.
constexpr size_t kMaxKlvHeader = 16 + 1 + 8;
constexpr size_t kMaxLengthBytes = 8;

}  // namespace

Ul readUl(ByteReader& r) {
  Ul ul;
  r.read(ul.bytes, sizeof ul.bytes);
  return ul;
}

bool readBerLength(ByteReader& r, uint64_t& out) {
  uint8_t first = r.u8();
  if (r.failed()) return false;
  if (first < 0x80) {
    out = first;
    return true;
  }
  size_t n = first & 0x7F;
  // 0x80 alone (indefinite length) has no place in MXF.
  if (n == 0 || n > kMaxLengthBytes || !r.has(n)) return false;
  out = 0;
  for (size_t i = 0; i < n; ++i) out = out << 8 | r.u8();
  return true;
}

bool readKlvHeader(MediaSource& src, uint64_t at, uint64_t end, KlvHeader& out) {
  if (at >= end || end - at < 17) return false;
  size_t want = static_cast<size_t>(std::min<uint64_t>(kMaxKlvHeader, end - at));
  std::vector<uint8_t> b = src.read(at, want);
  ByteReader r(b.data(), b.size());
  out.key = readUl(r);
  if (r.failed() || !readBerLength(r, out.length)) return false;
  out.valueAt = at + r.pos();
  return true;
}

}  // namespace qrn::mxf
