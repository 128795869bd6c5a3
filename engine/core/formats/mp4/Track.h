// Track: one trak box of an MP4/MOV movie turned into a stream.
#pragma once

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn {

// Fills out from the trak box body; false when the track has no usable
// media header. Sets cut when a box inside ended early; timescale gets the
// media's ticks per second (0 = unknown), which fragments count in.
bool readTrack(ByteReader trak, StreamInfo& out, bool& cut, uint32_t& timescale);

}  // namespace qrn
