// Fragments: where the media of a fragmented MP4 ends, and its frame
// durations, read from a few movie fragments (moof) found by positioned
// reads: the last one through the fragment index (mfra) at the end of the
// file when there is one, else by walking fragment headers or searching the
// tail; never by reading every fragment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../ByteReader.h"
#include "../../MediaSource.h"
#include "BoxWalk.h"

namespace qrn {

// Tracks followed per file.
constexpr size_t kMaxFragmentTracks = 32;

struct TrackEnd {
  uint32_t trackId = 0;
  uint32_t defaultDuration = 0;  // ticks per sample from trex; 0 = unknown
  uint32_t sampleDuration = 0;   // ticks most samples of the first fragment read last; 0 = unknown
  uint64_t end = 0;              // decode time after the last sample, in media ticks; 0 = unknown
};

struct FragmentEnds {
  TrackEnd tracks[kMaxFragmentTracks];
  size_t count = 0;
  uint64_t movieDuration = 0;    // mehd, in movie ticks; 0 = unknown
  // The entry for trackId, created when missing; null when the table is full.
  TrackEnd* find(uint32_t trackId);
  // The entry for trackId; null when there is none.
  const TrackEnd* get(uint32_t trackId) const;
};

// Reads the trex defaults and the mehd duration of an mvex box.
void readMovieExtends(MediaSource& src, const PlacedBox& mvex, FragmentEnds& ends);

// Reads a moof box: per track the decode time after its last sample (from
// tfdt and the run durations), and the sample duration most of its samples
// share (kept from the first fragment read). With onlyThis, the ends of
// tracks this fragment does not hold are forgotten: an earlier fragment's
// end is not the track's.
void readMovieFragment(MediaSource& src, const PlacedBox& moof, FragmentEnds& ends, bool onlyThis = false);

// The offset of the last movie fragment that the index at the end of the
// file (mfra, located by mfro) names; 0 when there is no usable index.
uint64_t lastIndexedFragment(MediaSource& src);

// The offset in data of the last "moof" box that lies whole in it; npos
// when there is none.
size_t findLastMoof(const uint8_t* data, size_t size);

struct SegmentIndex {
  double seconds = -1;          // from the start of the presentation to the end of
                                // the last segment it lists; negative = unknown
  uint64_t lastSegment = 0;     // file offset of the last segment it lists; 0 = unknown
};

// Reads a segment index box (its offsets count from where it ends), every
// reference however many it lists.
SegmentIndex readSegmentIndex(MediaSource& src, const PlacedBox& sidx);

}  // namespace qrn
