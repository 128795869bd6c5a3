// FrameRateGuess: a frame rate from presentation times in whole milliseconds
// (ASF payloads, FLV tags), for containers whose headers may not say it.
#pragma once

#include <cstdint>
#include <vector>

namespace qrn {

// Frames per second from the times of successive frames: the mean spacing,
// taken to the nearest common frame rate that millisecond rounding cannot
// tell apart from it. 0 with fewer than two distinct times.
double frameRateFromMilliseconds(std::vector<uint32_t> times);

}  // namespace qrn
