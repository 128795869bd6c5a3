// SegmentMap: where the top-level elements of a Matroska segment lie. The
// elements before the first cluster are walked header by header; the
// SeekHead (and further SeekHeads it points to) gives the ones placed
// elsewhere, such as Info and Tags that a tag editor moved to the end. When
// the SeekHead is missing or does not reach Info and Tracks, the walk goes
// on past the clusters, stepping over each by its size.
#pragma once

#include <cstdint>

#include "../../MediaSource.h"

namespace qrn {

// An element located in the file; offset 0 means not found (the EBML header
// is there, never a segment child).
struct ElementSpot {
  uint64_t offset = 0;        // of the element header
  uint64_t body = 0;          // of the body
  uint64_t size = 0;          // of the body as declared (to the segment's end when unknown)
  bool found() const { return offset != 0; }
};

struct SegmentMap {
  ElementSpot info, tracks, tags, chapters, attachments, firstCluster;
  bool cut = false;           // an element runs past the end of the file
};

// Maps the segment whose body lies at [bodyStart, bodyEnd). open: the
// segment runs to the end of the file (its size is unknown, or larger than
// the file), so bodyEnd is the file's size and an element running past it
// means the file was cut.
SegmentMap mapSegment(MediaSource& src, uint64_t bodyStart, uint64_t bodyEnd, bool open);

}  // namespace qrn
