// ByteWriter: builds container structures byte by byte in tests (numbers of
// either byte order, text, nested pieces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrn::test {

struct ByteWriter {
  std::vector<uint8_t> bytes;

  ByteWriter& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& be(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& add(const std::vector<uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  ByteWriter& add(const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  ByteWriter& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // ASCII text as UTF-16LE, with a terminating zero when asked.
  ByteWriter& utf16(const std::string& s, bool terminated = false) {
    for (char c : s) le(static_cast<uint8_t>(c), 2);
    if (terminated) le(0, 2);
    return *this;
  }
  ByteWriter& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  size_t size() const { return bytes.size(); }
};

}  // namespace qrn::test
