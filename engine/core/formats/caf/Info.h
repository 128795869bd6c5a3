// Info: CAF's info chunk, a count and then pairs of zero-terminated UTF-8
// strings (key, value), read into tags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"

namespace qrn {

// Adds the pairs in data[0..n) to info's tags. whole is false when the chunk
// goes on past n: a pair cut there is left out.
void readCafInfo(const uint8_t* data, size_t n, bool whole, MediaInfo& info);

}  // namespace qrn
