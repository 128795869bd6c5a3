// DsdRate: the names DSD rates go by (DSD64 for 64 times 44.1 or 48 kHz),
// and the fields every DSD stream shares.
#pragma once

#include <cstdint>
#include <string>

#include "../../MediaInfo.h"

namespace qrn {

// "DSD64", "DSD128", "DSD256", "DSD512" or "DSD1024" for those multiples of
// 44100 or 48000 Hz; empty for any other rate.
std::string dsdRateName(uint32_t rate);

// Sets a DSD stream's rate (Hz, the one-bit sample rate), its name as the
// profile and its depth of one bit.
void setDsdRate(StreamInfo& s, uint32_t rate);

// An audio stream of one-bit samples at `rate` (Hz) on each channel, its
// bit rate theirs; the length is the container's to set.
StreamInfo dsdStream(const std::string& codec, uint32_t rate, uint32_t channels);

}  // namespace qrn
