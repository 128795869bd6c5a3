// H264Sps: picture size, pixel shape and frame rate from an H.264 sequence
// parameter set found in an Annex B byte stream or given as one NAL unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

struct H264Sps {
  uint32_t width = 0, height = 0;   // after cropping
  uint32_t sarNum = 0, sarDen = 0;  // sample aspect ratio; 0 = unsigned
  double frameRate = 0;             // from VUI timing; 0 = not given
};

// Finds the first SPS NAL unit in data and decodes it; false when there is
// none or it is damaged.
bool findH264Sps(const uint8_t* data, size_t size, H264Sps& out);

// Decodes one SPS NAL unit of size bytes, from its header byte on, as a
// configuration record holds it; false when it is no SPS or damaged.
bool decodeH264Sps(const uint8_t* nal, size_t size, H264Sps& out);

}  // namespace qrn
