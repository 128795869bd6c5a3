// Attachments: the cover picture among a Matroska segment's attached files
// (by the naming convention cover.jpg, cover.png, small_cover.jpg, ...; else
// the first picture), found by stepping over the files' data.
#pragma once

#include <cstdint>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// The cover of the Attachments element whose body lies at [body, body +
// size); an empty type when there is none.
CoverInfo findAttachedCover(MediaSource& src, uint64_t body, uint64_t size);

}  // namespace qrn
