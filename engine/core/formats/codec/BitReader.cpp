#include "BitReader.h"

namespace qrn {

size_t copyRbsp(const uint8_t* data, size_t size, size_t from, uint8_t* out, size_t capacity) {
  size_t n = 0, zeros = 0;
  for (size_t i = from; i < size && n < capacity; ++i) {
    // 00 00 03: the 03 only keeps a start code from forming.
    if (zeros >= 2 && data[i] == 3) {
      zeros = 0;
      continue;
    }
    if (zeros >= 2 && data[i] <= 1) break;  // next start code
    zeros = data[i] == 0 ? zeros + 1 : 0;
    out[n++] = data[i];
  }
  return n;
}

}  // namespace qrn
