#include "AudioDelay.h"

#include "../../MediaInfo.h"
#include "Pes.h"

namespace qrn {

namespace {

constexpr int64_t kTicksPerMs = kPtsClock / 1000;

int64_t roundedMs(int64_t pts) {
  int64_t mag = pts < 0 ? -pts : pts;
  int64_t ms = (mag + kTicksPerMs / 2) / kTicksPerMs;
  return pts < 0 ? -ms : ms;
}

}  // namespace

void appendDelayLines(int64_t delayPts, uint32_t sampleRate, uint32_t flags, std::vector<std::string>& lines) {
  if (flags & kDelayMsec) lines.push_back("Audio delay: " + std::to_string(roundedMs(delayPts)) + " ms");
  if (flags & kDelayPts) lines.push_back("Audio delay: " + std::to_string(delayPts) + " PTS");
  // |delay| < 2^32 and rates < 2^20 keep the product well inside 64 bits;
  // C++ division truncates toward zero.
  if ((flags & kDelaySamples) && sampleRate)
    lines.push_back("Audio delay: " + std::to_string(delayPts * int64_t(sampleRate) / kPtsClock) + " samples");
}

}  // namespace qrn
