// TrackEntry: one Matroska TrackEntry element turned into a stream.
#pragma once

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn {

// Fills out from the TrackEntry body; false for entries that are not video,
// audio or subtitles. out.id is the track number.
bool readTrackEntry(ByteReader body, StreamInfo& out);

}  // namespace qrn
