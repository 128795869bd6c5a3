// AudioDelay: the lines that report how far MPEG audio starts after (or,
// negative, before) the video of a program or transport stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

// Appends one line per delay flag set in flags, in the order ms, PTS,
// samples. delayPts is in 90 kHz ticks; sampleRate in Hz (0: no sample line).
// Milliseconds are rounded to nearest (halves away from zero); samples are
// truncated toward zero.
void appendDelayLines(int64_t delayPts, uint32_t sampleRate, uint32_t flags, std::vector<std::string>& lines);

}  // namespace qrn
