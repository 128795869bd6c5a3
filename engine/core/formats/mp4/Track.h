// Track: one trak box of an MP4/MOV movie turned into a stream, read by
// positioned reads of the small boxes it needs (tkhd, mdhd, hdlr, stsd, the
// first stts entries, the stsz header); sample tables are stepped over.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "BoxWalk.h"
#include "Metadata.h"

namespace qrn {

struct Track {
  StreamInfo stream;
  uint32_t handler = 0;                // hdlr type ('vide', 'soun', 'text'...); 0 = none
  uint32_t timescale = 0;              // media ticks per second; 0 = unknown
  uint64_t sampleCount = 0;            // from the sample size box; 0 = unknown
  std::vector<uint32_t> chapterTracks; // ids this track names as its chapters (tref/chap)
  MovieMetadata metadata;              // udta/meta items of the track itself (GStreamer writes its tags there)
};

// Fills out from the trak box; false when the track has neither a handler
// nor a sample description.
bool readTrack(MediaSource& src, const PlacedBox& trak, Track& out);

}  // namespace qrn
