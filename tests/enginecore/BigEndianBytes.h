// BigEndianBytes: building big-endian files (AIFF, CAF, AU) in memory for
// the parser tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qrn::test {

using Bytes = std::vector<uint8_t>;

// Appends the low `width` bytes of v, most significant first.
inline void putBe(Bytes& out, uint64_t v, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void putText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace qrn::test
