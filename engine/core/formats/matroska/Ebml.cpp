#include "Ebml.h"

#include <cstring>

#include "../tags/TextDecoding.h"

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

bool readEbmlHeader(ByteReader& r, EbmlHeader& out) {
  if (!r.has(2)) return false;
  size_t start = r.pos();
  int idLength = vintLength(r.here()[0], kMaxIdBytes);
  if (idLength == 0 || !r.has(idLength + 1)) return false;
  out = EbmlHeader();
  for (int i = 0; i < idLength; ++i) out.id = out.id << 8 | r.u8();
  uint8_t sizeFirst = r.u8();
  int sizeLength = vintLength(sizeFirst, kMaxSizeBytes);
  if (sizeLength == 0 || !r.has(sizeLength - 1)) return false;
  uint8_t marker = static_cast<uint8_t>(0x80 >> (sizeLength - 1));
  uint64_t size = sizeFirst & (marker - 1);
  // All value bits set: the size is unknown.
  bool allOnes = size == uint64_t(marker - 1);
  for (int i = 1; i < sizeLength; ++i) {
    uint8_t b = r.u8();
    allOnes = allOnes && b == 0xFF;
    size = size << 8 | b;
  }
  out.unknownSize = allOnes;
  out.size = allOnes ? 0 : size;
  out.headerSize = static_cast<uint32_t>(r.pos() - start);
  return true;
}

bool nextEbmlElement(ByteReader& r, EbmlElement& out) {
  EbmlHeader h;
  if (!readEbmlHeader(r, h)) return false;
  out = EbmlElement();
  out.id = h.id;
  if (h.unknownSize) {
    out.unknownSize = true;
    out.body = ByteReader(r.here(), r.remaining());
    return true;
  }
  out.body = r.sub(h.size);
  return true;
}

bool readEbmlHeaderAt(MediaSource& src, uint64_t offset, EbmlHeader& out) {
  std::vector<uint8_t> bytes = src.read(offset, kMaxEbmlHeader);
  ByteReader r(bytes.data(), bytes.size());
  return readEbmlHeader(r, out);
}

void appendEbmlHeader(std::vector<uint8_t>& out, uint32_t id, uint64_t size) {
  bool started = false;
  for (int shift = 24; shift >= 0; shift -= 8) {
    uint8_t b = static_cast<uint8_t>(id >> shift);
    if (b || started) out.push_back(b);
    started = started || b;
  }
  out.push_back(0x01);  // an 8-byte size field: the marker, then 7 bytes
  for (int shift = 48; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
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

std::string ebmlText(ByteReader body) { return tagText(body.data(), body.size()); }

}  // namespace qrn
