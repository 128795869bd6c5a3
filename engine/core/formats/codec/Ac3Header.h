// Ac3Header: AC-3 (A/52) and E-AC-3 (A/52 Annex E) frame headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AudioFrame.h"

namespace qrn {

// AudioFrame::family of each.
constexpr uint32_t kFamilyAc3 = 1;
constexpr uint32_t kFamilyEac3 = 2;
// Bytes readAc3Frame needs.
constexpr size_t kAc3HeaderBytes = 8;

// Channels of an audio coding mode (acmod, 0-7) with the LFE flag, as the
// frame headers and MP4's dac3 and dec3 boxes give them.
uint32_t ac3Channels(uint32_t acmod, uint32_t lfe);

// Decodes an AC-3 or E-AC-3 header (told apart by bsid). E-AC-3 frames of a
// dependent substream, or of an independent one other than the first, add
// no time (samples 0) but count as bytes of the stream.
bool readAc3Frame(const uint8_t* p, size_t avail, AudioFrame& out);

}  // namespace qrn
