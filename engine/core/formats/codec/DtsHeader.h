// DtsHeader: DTS core frame headers (16-bit big- and little-endian, and the
// 14-bit packings of CD and WAV files) and DTS-HD extension substreams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AudioFrame.h"

namespace qrn {

// Bytes readDtsFrame needs (a 14-bit header spreads over more bytes).
constexpr size_t kDtsHeaderBytes = 18;

// Decodes a core frame header or a DTS-HD extension substream header. A
// substream adds no time and carries no sample rate (samples and sampleRate
// 0, codec "DTS-HD"); it belongs to the core frames before it.
bool readDtsFrame(const uint8_t* p, size_t avail, AudioFrame& out);

}  // namespace qrn
