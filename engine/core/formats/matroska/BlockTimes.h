// BlockTimes: frame rates of video tracks that state no default duration,
// from the time codes of the blocks of the first cluster.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// Sets the frame rate of each video stream in streams (by its track number,
// StreamInfo::id) that has none, from the blocks of the cluster whose header
// is at offset; end bounds a cluster of unknown size. scale is the segment's
// time code scale in nanoseconds per tick.
void frameRatesFromCluster(MediaSource& src, uint64_t offset, uint64_t end, uint64_t scale,
                           std::vector<StreamInfo>& streams);

}  // namespace qrn
