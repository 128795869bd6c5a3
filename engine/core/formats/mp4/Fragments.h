// Fragments: where the media of a fragmented MP4 ends, read from its last
// movie fragment (moof) rather than by walking every fragment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../ByteReader.h"

namespace qrn {

// Tracks followed per file.
constexpr size_t kMaxFragmentTracks = 32;

struct TrackEnd {
  uint32_t trackId = 0;
  uint32_t defaultDuration = 0;  // ticks per sample from trex or tfhd; 0 = unknown
  uint64_t end = 0;              // decode time after the last sample, in media ticks; 0 = unknown
};

struct FragmentEnds {
  TrackEnd tracks[kMaxFragmentTracks];
  size_t count = 0;
  // The entry for trackId, created when missing; null when the table is full.
  TrackEnd* find(uint32_t trackId);
};

// Reads the trex defaults of an mvex box body.
void readTrackExtends(ByteReader mvex, FragmentEnds& ends);

// Finds the last moof box that lies whole in data and records, per track,
// the decode time after its last sample. False when there is none.
bool readLastFragment(const uint8_t* data, size_t size, FragmentEnds& ends);

}  // namespace qrn
