// BlockTimes: frame rates of video tracks that state no default duration,
// from the time codes of the blocks of the first cluster.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// A block's track number (a size-style vint) and its signed 16-bit time
// code relative to its cluster, from the block's first bytes.
bool readBlockHead(ByteReader r, uint64_t& track, int16_t& time);

// Sets the frame rate of each video stream in streams (by its track number,
// StreamInfo::id) that has none, from the blocks of the cluster whose header
// is at offset; end bounds a cluster of unknown size. scale is the segment's
// time code scale in nanoseconds per tick.
void frameRatesFromCluster(MediaSource& src, uint64_t offset, uint64_t end, uint64_t scale,
                           std::vector<StreamInfo>& streams);

}  // namespace qrn
