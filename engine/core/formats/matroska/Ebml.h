// Ebml: element headers and values of EBML, the binary layout of Matroska
// and WebM. IDs keep their length marker bits (as the format lists them);
// sizes lose theirs, and an all-ones size means "unknown".
#pragma once

#include <cstdint>
#include <string>

#include "../../ByteReader.h"

namespace qrn {

struct EbmlElement {
  uint32_t id = 0;
  bool unknownSize = false;   // the body runs until an element that cannot be its child
  uint64_t size = 0;          // declared body size; meaningless when unknownSize
  ByteReader body;            // the part of the body inside the data (all of it when unknownSize)
  bool cut = false;           // the data ends inside the body
};

// Reads the next element header at r; for a known size steps r past the body,
// for an unknown size leaves r at the body's start. False on a damaged header
// or at the end of the data.
bool nextEbmlElement(ByteReader& r, EbmlElement& out);

// Values: big-endian unsigned of up to 8 bytes, IEEE float of 4 or 8 bytes,
// and strings (cut at the first zero byte, at most kMaxEbmlString bytes).
constexpr size_t kMaxEbmlString = 64;
uint64_t ebmlUint(ByteReader body);
double ebmlFloat(ByteReader body);
std::string ebmlString(ByteReader body);

}  // namespace qrn
