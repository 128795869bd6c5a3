// StartCodes: finding 00 00 01 xx start codes in MPEG byte streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// Offset of the first "00 00 01 code" at or after from; size when none.
size_t findStartCode(const uint8_t* data, size_t size, size_t from, uint8_t code);

// Offset of the first "00 00 01" prefix at or after from; size when none.
size_t findStartPrefix(const uint8_t* data, size_t size, size_t from);

}  // namespace qrn
