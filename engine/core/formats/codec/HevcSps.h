// HevcSps: picture size from an HEVC sequence parameter set found in an
// Annex B byte stream or given as one NAL unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

struct HevcSps {
  uint32_t width = 0, height = 0;  // after the conformance window
};

// Finds the first SPS NAL unit in data and decodes its size; false when there
// is none or it is damaged.
bool findHevcSps(const uint8_t* data, size_t size, HevcSps& out);

// Decodes one SPS NAL unit of size bytes, from its two header bytes on, as a
// configuration record holds it; false when it is no SPS or damaged.
bool decodeHevcSps(const uint8_t* nal, size_t size, HevcSps& out);

}  // namespace qrn
