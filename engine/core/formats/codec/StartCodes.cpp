#include "StartCodes.h"

#include <cstring>

namespace qrn {

// Searches with memchr for each 01 byte and checks the two bytes before it.
size_t findStartPrefix(const uint8_t* data, size_t size, size_t from) {
  if (size < 3) return size;
  for (size_t i = from; i < size - 2;) {
    const void* hit = std::memchr(data + i + 2, 1, size - i - 2);
    if (!hit) return size;
    size_t one = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if (data[one - 1] == 0 && data[one - 2] == 0) return one - 2;
    // The next search starts just past this 01.
    i = one - 1;
  }
  return size;
}

size_t findStartCode(const uint8_t* data, size_t size, size_t from, uint8_t code) {
  for (size_t at = findStartPrefix(data, size, from); at < size; at = findStartPrefix(data, size, at + 1)) {
    // A prefix in the last three bytes has no code byte.
    if (size - at < 4) return size;
    if (data[at + 3] == code) return at;
  }
  return size;
}

}  // namespace qrn
