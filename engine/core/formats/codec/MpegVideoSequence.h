// MpegVideoSequence: the MPEG-1/2 video sequence header and the MPEG-2 sequence
// extension, read from the start of an elementary stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

struct VideoSequence {
  bool mpeg2 = false;        // a sequence extension followed the header
  uint32_t width = 0, height = 0;
  double frameRate = 0;      // frames per second; 0 = reserved code
  uint32_t darNum = 0, darDen = 0;  // 0 = unknown
  uint64_t bitRate = 0;      // bits per second; 0 = variable or unknown
};

// Finds the first sequence header in data and decodes it; false when there
// is none or it is damaged.
bool findVideoSequence(const uint8_t* data, size_t size, VideoSequence& out);

// Reduces a ratio in place by its greatest common divisor.
void reduceRatio(uint32_t& num, uint32_t& den);
// Sets darNum:darDen to num:den reduced, when both are non-zero and fit 32
// bits; leaves them otherwise.
void setDisplayRatio(uint64_t num, uint64_t den, uint32_t& darNum, uint32_t& darDen);

}  // namespace qrn
