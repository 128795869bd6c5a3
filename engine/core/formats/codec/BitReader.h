// BitReader: MSB-first bits and Exp-Golomb codes over a NAL unit payload
// (H.264, HEVC). Reads past the end give zeros and set `bad`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// Longest Exp-Golomb prefix accepted; longer ones are damage.
constexpr uint32_t kMaxExpGolombBits = 31;

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // True once a read ran past the end or a code was too long.
  bool bad = false;
  // The next bit (0 or 1).
  uint32_t bit() {
    if (pos_ >= size_ * 8) {
      bad = true;
      return 0;
    }
    uint32_t b = data_[pos_ / 8] >> (7 - pos_ % 8) & 1;
    ++pos_;
    return b;
  }
  // The next n bits (n <= 32), most significant first.
  uint32_t bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | bit();
    return v;
  }
  // Steps over n bits.
  void skip(size_t n) {
    for (size_t i = 0; i < n && !bad; ++i) bit();
  }
  // Bits read so far (or stepped over).
  size_t position() const { return pos_; }
  // Bits not yet read; 0 once past the end.
  size_t bitsLeft() const { return pos_ < size_ * 8 ? size_ * 8 - pos_ : 0; }
  // Unsigned Exp-Golomb code; 0 when damaged.
  uint32_t ue() {
    uint32_t zeros = 0;
    while (bit() == 0 && !bad) {
      if (++zeros > kMaxExpGolombBits) {
        bad = true;
        return 0;
      }
    }
    if (zeros == 0) return 0;
    uint32_t v = (1u << zeros) - 1 + bits(static_cast<int>(zeros));
    // A code cut short by the end is damage, not a value.
    return bad ? 0 : v;
  }
  // Signed Exp-Golomb code.
  int32_t se() {
    uint32_t v = ue();
    return v & 1 ? int32_t((v + 1) / 2) : -int32_t(v / 2);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Copies the NAL unit payload that starts at data[from] into out (at most
// capacity bytes), dropping emulation prevention bytes and stopping at the
// next start code. Returns the bytes written.
size_t copyRbsp(const uint8_t* data, size_t size, size_t from, uint8_t* out, size_t capacity);

}  // namespace qrn
