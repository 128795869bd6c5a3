// AdtsHeader: the ADTS frame header of raw AAC streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AudioFrame.h"

namespace qrn {

// Bytes readAdtsFrame needs: the fixed and variable header without CRC.
constexpr size_t kAdtsHeaderBytes = 7;

// Decodes an ADTS header. The family is the audio object type, the codec
// its name ("AAC LC"); channels are 0 when a program config element inside
// the frame gives them.
bool readAdtsFrame(const uint8_t* p, size_t avail, AudioFrame& out);

}  // namespace qrn
