// Compression: what an AIFF-C compression type (or plain AIFF, as 'NONE')
// means for the report: the codec's name, its bits per sample and how its
// sound data is laid out in packets.
#pragma once

#include <cstdint>
#include <string>

namespace qrn {

struct AiffCodec {
  std::string codec;          // e.g. "PCM", "A-law"; the type's four characters when unknown
  uint32_t bitDepth = 0;      // bits per sample shown; 0 = none (compressed data)
  uint32_t packetBytes = 0;   // bytes of one packet of one channel; 0 = unknown
  uint32_t packetFrames = 1;  // sample frames per packet; COMM counts packets when above 1
};

// The codec of sound data with this compression type, whose COMM chunk gives
// sampleSize bits per sample (used by integer PCM only).
AiffCodec aiffCodec(uint32_t compressionType, uint32_t sampleSize);

}  // namespace qrn
