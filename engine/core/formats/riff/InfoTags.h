// InfoTags: the text that RIFF files carry about themselves: LIST INFO items
// (WAV, AVI, Wave64) and the Broadcast Wave bext chunk.
#pragma once

#include <cstddef>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "../common/ChunkWalker.h"

namespace qrn {

// Most bytes of one LIST INFO item read; the report shows far fewer.
constexpr size_t kMaxInfoItem = 16 * 1024;

// Adds the items of a LIST INFO chunk (its type, then RIFF chunks, whatever
// the layout of the list itself) to info's tags: title, artist, album,
// track, date, genre, comment, "commissioned" and a few other text items,
// walked by their headers. Values are UTF-8 when they are valid UTF-8, else
// Latin-1. A damaged item ends the list; the items before it stay.
void readInfoList(MediaSource& src, const ChunkRef& list, MediaInfo& info);

// Adds a bext chunk's description (as the comment), originator and
// origination date and time (as the date, "2024-05-01 12:34:56") to info's
// tags. A body shorter than the fields gives what it holds.
void readBext(MediaSource& src, const ChunkRef& bext, MediaInfo& info);

}  // namespace qrn
