// TagText: a tag value of unknown length as bounded UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrn {

// Most bytes of one tag value kept; the report shows far fewer characters.
constexpr size_t kMaxTagTextBytes = 1024;

// The value's first bytes (at most maxBytes, cut where a character starts so
// that a cut value stays valid UTF-8) as UTF-8: UTF-8 when valid, else
// Latin-1. Stops at the first zero byte.
std::string tagText(const uint8_t* data, size_t n, size_t maxBytes = kMaxTagTextBytes);

}  // namespace qrn
