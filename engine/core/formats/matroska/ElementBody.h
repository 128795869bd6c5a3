// ElementBody: a master element's body brought into memory for the in-memory
// parsers, without its bulky payloads. A small body is read whole; a large
// one child by child, each child that is not itself a master kept only up to
// its first kChildPrefix bytes (its size rewritten to match), so that a
// large CodecPrivate, TagBinary or attachment costs a few reads.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaSource.h"

namespace qrn {

// Bodies up to this size are read in one piece.
constexpr uint64_t kWholeElementRead = 64 * 1024;
// Bytes kept of a large child that is not a master.
constexpr uint64_t kChildPrefix = 4 * 1024;

// The body of an element whose body starts at offset and declares size
// bytes, large payloads shortened; a body that runs past the end of the file
// is read as far as the file goes.
std::vector<uint8_t> readElementBody(MediaSource& src, uint64_t offset, uint64_t size);

}  // namespace qrn
