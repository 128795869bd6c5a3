// Movie: the moov box walked by positioned reads: the movie header, each
// track, the fragment defaults (mvex) and the movie's metadata.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "BoxWalk.h"
#include "Fragments.h"
#include "Metadata.h"
#include "Track.h"

namespace qrn {

struct Movie {
  uint32_t timescale = 0;       // mvhd ticks per second; 0 = unknown
  double duration = -1;         // mvhd, seconds; negative = unknown
  std::vector<Track> tracks;
  bool tracksLeftOut = false;   // the movie has more tracks than are read
  bool fragmented = false;      // an mvex box announces movie fragments
  FragmentEnds fragments;
  MovieMetadata metadata;
};

void readMovie(MediaSource& src, const PlacedBox& moov, Movie& out);

// Durations (seconds) outside these bounds are damage, not media.
bool plausibleDuration(double seconds);

// The streams, chapter count, cover and tags of the movie into info; a
// track that serves as another's chapter list becomes a data stream.
void describeMovie(const Movie& movie, MediaInfo& info);

}  // namespace qrn
