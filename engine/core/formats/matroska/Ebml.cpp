#include "Ebml.h"

#include <cstring>

namespace qrn {

namespace {

constexpr int kMaxIdBytes = 4;
constexpr int kMaxSizeBytes = 8;
constexpr size_t kMaxUintBytes = 8;

// Length of a variable-size integer from its first byte (0 when invalid).
int vintLength(uint8_t first, int maxBytes) {
  for (int n = 1; n <= maxBytes; ++n)
    if (first & (0x80 >> (n - 1))) return n;
  return 0;
}

}  // namespace

bool nextEbmlElement(ByteReader& r, EbmlElement& out) {
  if (!r.has(2)) return false;
  uint8_t first = r.here()[0];
  int idLength = vintLength(first, kMaxIdBytes);
  if (idLength == 0 || !r.has(idLength + 1)) return false;
  out = EbmlElement();
  for (int i = 0; i < idLength; ++i) out.id = out.id << 8 | r.u8();
  uint8_t sizeFirst = r.u8();
  int sizeLength = vintLength(sizeFirst, kMaxSizeBytes);
  if (sizeLength == 0 || !r.has(sizeLength - 1)) return false;
  uint8_t marker = static_cast<uint8_t>(0x80 >> (sizeLength - 1));
  uint64_t size = sizeFirst & (marker - 1);
  bool allOnes = size == uint64_t(marker - 1);
  for (int i = 1; i < sizeLength; ++i) {
    uint8_t b = r.u8();
    allOnes = allOnes && b == 0xFF;
    size = size << 8 | b;
  }
  if (allOnes) {
    out.unknownSize = true;
    out.body = ByteReader(r.here(), r.remaining());
    return true;
  }
  out.size = size;
  out.cut = size > r.remaining();
  out.body = r.sub(size);
  return true;
}

uint64_t ebmlUint(ByteReader body) {
  uint64_t v = 0;
  for (size_t i = 0; i < body.size() && i < kMaxUintBytes; ++i) v = v << 8 | body.u8();
  return v;
}

double ebmlFloat(ByteReader body) {
  if (body.size() == 4) {
    uint32_t bits = body.be32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  if (body.size() == 8) {
    uint64_t bits = body.be64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  return 0;
}

std::string ebmlString(ByteReader body) {
  std::string s;
  while (body.remaining() && s.size() < kMaxEbmlString) {
    char c = static_cast<char>(body.u8());
    if (c == 0) break;
    s += c;
  }
  return s;
}

}  // namespace qrn
