// Track: one trak box of an MP4/MOV movie turned into a stream.
#pragma once

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn {

// Fills out from the trak box body; false when the track has no usable
// media header. Sets cut when a box inside ended early.
bool readTrack(ByteReader trak, StreamInfo& out, bool& cut);

}  // namespace qrn
