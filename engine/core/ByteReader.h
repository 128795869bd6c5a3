// ByteReader: a cursor over a byte range that cannot step past its end.
// Every read checks the remaining length first (written as `n > size - pos`,
// which cannot overflow); a failed read returns zero bytes/values and sets the
// reader's failed flag, so parsers can read a whole header and test once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qrn {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  // True once any read or skip has asked for more than remained.
  bool failed() const { return failed_; }
  const uint8_t* data() const { return data_; }
  // Pointer to the current position; valid for remaining() bytes.
  const uint8_t* here() const { return data_ + pos_; }

  bool has(uint64_t n) const { return n <= remaining(); }

  bool seek(uint64_t to) {
    if (to > size_) return fail();
    pos_ = static_cast<size_t>(to);
    return true;
  }
  bool skip(uint64_t n) {
    if (n > remaining()) return fail();
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool read(void* out, size_t n) {
    if (n > remaining()) {
      std::memset(out, 0, n);
      return fail();
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A reader over the next n bytes, advancing this one past them. On a short
  // range it covers what remains and this reader is marked failed.
  ByteReader sub(uint64_t n) {
    size_t take = n > remaining() ? remaining() : static_cast<size_t>(n);
    if (n > remaining()) failed_ = true;
    ByteReader r(data_ + pos_, take);
    pos_ += take;
    return r;
  }

  uint8_t u8() {
    uint8_t b[1];
    return read(b, 1) ? b[0] : 0;
  }
  uint16_t be16() { uint8_t b[2]; read(b, 2); return uint16_t(b[0] << 8 | b[1]); }
  uint16_t le16() { uint8_t b[2]; read(b, 2); return uint16_t(b[1] << 8 | b[0]); }
  uint32_t be24() { uint8_t b[3]; read(b, 3); return uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]; }
  uint32_t le24() { uint8_t b[3]; read(b, 3); return uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]; }
  uint32_t be32() { uint8_t b[4]; read(b, 4); return loadBe32(b); }
  uint32_t le32() { uint8_t b[4]; read(b, 4); return loadLe32(b); }
  uint64_t be64() { uint64_t hi = be32(); return hi << 32 | be32(); }
  uint64_t le64() { uint64_t lo = le32(); return uint64_t(le32()) << 32 | lo; }

  static uint32_t loadBe32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  static uint32_t loadLe32(const uint8_t* b) {
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace qrn
