// FrameSampler: the duration of an elementary audio stream whose headers do
// not say how long it is. A small stream is walked frame by frame; a large
// one is sampled by positioned reads at points spread evenly across it, more
// points while the bit rates seen still disagree, and its length divided by
// the average bytes per second of the frames seen.
#pragma once

#include <cstdint>

#include "../../MediaSource.h"
#include "../codec/AudioFrame.h"

namespace qrn {

// Streams up to this size are read whole and their frames counted.
constexpr uint64_t kCountWholeBytes = 128 * 1024;
// Sample points read first, and at most, in a larger stream.
constexpr size_t kFirstSamplePoints = 8;
constexpr size_t kMostSamplePoints = 64;

struct FrameStreamDuration {
  double seconds = -1;    // negative: unknown
  uint64_t bitRate = 0;   // average over the frames seen; 0 = unknown
  bool cut = false;       // the last frame runs past the end of the range
};

// The duration of the frames that fill [start, end) of src; `first` is the
// stream's first frame (at start), whose sample rate every frame shares.
FrameStreamDuration measureFrameStream(MediaSource& src, uint64_t start, uint64_t end, const FrameFormat& format,
                                       const AudioFrame& first);

}  // namespace qrn
