// TestBytes: byte strings for putting test files together: text, numbers of
// either byte order, and joins.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qrn::test {

using Bytes = std::vector<uint8_t>;

// The characters of s as bytes, without a terminator.
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// v in `width` bytes, most significant first; fields wider than 8 bytes get
// zeros in front.
inline Bytes be(uint64_t v, int width) {
  Bytes out;
  for (int i = width - 1; i >= 0; --i) out.push_back(i >= 8 ? 0 : static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// v in `width` bytes, least significant first; zeros beyond the 8th byte.
inline Bytes le(uint64_t v, int width) {
  Bytes out;
  for (int i = 0; i < width; ++i) out.push_back(i >= 8 ? 0 : static_cast<uint8_t>(v >> (8 * i)));
  return out;
}
inline Bytes le16(uint16_t v) { return le(v, 2); }
inline Bytes le32(uint32_t v) { return le(v, 4); }
inline Bytes le64(uint64_t v) { return le(v, 8); }

// The parts one after another.
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes operator+(const Bytes& a, const Bytes& b) { return cat({a, b}); }

// Appending forms, for builders that write a file field by field.
inline void putBe(Bytes& out, uint64_t v, int width) {
  Bytes b = be(v, width);
  out.insert(out.end(), b.begin(), b.end());
}
inline void putText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// Fields of n bits (value, n), for bit-packed headers.
using BitFields = std::vector<std::pair<uint32_t, int>>;

// The fields of the parts one after another.
inline BitFields joinBits(std::initializer_list<BitFields> parts) {
  BitFields out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The fields most significant bit first, packed into bytes; the last byte is
// filled with zero bits.
inline Bytes packBits(const BitFields& fields) {
  Bytes out;
  int used = 8;
  for (const auto& [value, n] : fields)
    for (int i = n - 1; i >= 0; --i) {
      if (used == 8) {
        out.push_back(0);
        used = 0;
      }
      out.back() |= static_cast<uint8_t>((value >> i & 1) << (7 - used++));
    }
  return out;
}

}  // namespace qrn::test
