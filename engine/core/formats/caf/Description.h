// Description: CAF's desc chunk (the stream's audio format) and what it
// means for the report.
#pragma once

#include <cstdint>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn {

// Bytes of a desc chunk.
constexpr size_t kCafDescriptionSize = 32;

struct CafDescription {
  double sampleRate = 0;        // Hz, as stored (a float64)
  uint32_t formatId = 0;        // four-character code: 'lpcm', 'alac', 'aac ', ...
  uint32_t formatFlags = 0;     // per format: float and endianness for lpcm, object type for AAC
  uint32_t bytesPerPacket = 0;  // 0 = packets of varying size (a packet table gives them)
  uint32_t framesPerPacket = 0; // 0 = varying
  uint32_t channels = 0;
  uint32_t bitsPerChannel = 0;  // 0 for compressed formats
};

// Decodes a desc chunk body; false when it is shorter than kCafDescriptionSize.
bool readCafDescription(ByteReader r, CafDescription& out);

// The audio stream the description gives: codec, whole-hertz rate,
// channels and bits per sample (duration and bit rate are left unknown).
StreamInfo cafStream(const CafDescription& d);

}  // namespace qrn
