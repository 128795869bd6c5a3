// DsdRate: the names DSD rates go by (DSD64 for 64 times 44.1 or 48 kHz).
#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// "DSD64", "DSD128", "DSD256", "DSD512" or "DSD1024" for those multiples of
// 44100 or 48000 Hz; empty for any other rate.
std::string dsdRateName(uint32_t rate);

}  // namespace qrn
