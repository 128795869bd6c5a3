// ApeHeader: the header of a Monkey's Audio file in both of its layouts:
// the descriptor and header of version 3.98 and later, and the single older
// header of versions 3.80 to 3.97 (with its optional fields and the frame
// size each version implied).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// Bytes of a file's start that hold either layout whole (the descriptor may
// declare itself longer than the 52 bytes of its known fields).
constexpr size_t kApeHeaderWindow = 1024;

struct ApeHeader {
  uint16_t version = 0;          // 3990 for 3.99
  uint16_t compression = 0;      // 1000 (Fast) to 5000 (Insane)
  uint32_t sampleRate = 0;       // Hz
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t blocksPerFrame = 0;   // samples per channel in each frame but the last
  uint32_t finalFrameBlocks = 0; // samples per channel in the last frame
  uint32_t totalFrames = 0;
  uint64_t firstFrame = 0;       // where the frames start, from the header's "MAC "
  uint64_t frameBytes = 0;       // bytes of frame data as 3.98+ declares them; 0 = not declared

  // Samples per channel in the whole stream.
  uint64_t totalBlocks() const;
};

// Decodes the header at p[0..n), which starts with "MAC "; false when it is
// none or its fields cannot be a stream (no channels, no rate, a last frame
// larger than a frame).
bool readApeHeader(const uint8_t* p, size_t n, ApeHeader& out);

// "Fast", "Normal", "High", "Extra High" or "Insane"; null for other levels.
const char* apeCompressionName(uint16_t level);

}  // namespace qrn
