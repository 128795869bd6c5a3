// LastCluster: where a segment that states no duration (written live or
// streamed) ends in time: the last cluster, found by reading back from the
// end for the Cluster ID and told from look-alikes in block data by its
// children (a time code first, then only cluster children, each within the
// cluster), gives its time code and its blocks' time codes and durations.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// The end of the last block of the cluster that starts at data's first
// byte, in segment ticks; negative when the bytes are no cluster with
// blocks. frameTicks: per track number (StreamInfo::id), the ticks one
// frame lasts when the track says (0 = unknown).
struct TrackFrame {
  uint64_t track = 0;
  double ticks = 0;
};
double clusterEnd(const uint8_t* data, size_t size, const std::vector<TrackFrame>& frames);

// Seconds from the segment's start to the end of its last block, read back
// from `end` (never before `floor`, the first cluster); negative when no
// cluster is found. scale: nanoseconds per tick. Notes in info when the
// search stopped before it found one.
double lastClusterEnd(MediaSource& src, uint64_t floor, uint64_t end, uint64_t scale,
                      const std::vector<StreamInfo>& streams, MediaInfo& info);

}  // namespace qrn
