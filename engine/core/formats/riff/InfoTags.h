// InfoTags: the text that RIFF files carry about themselves: LIST INFO items
// (WAV, AVI, Wave64) and the Broadcast Wave bext chunk.
#pragma once

#include <cstddef>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "Chunks.h"

namespace qrn {

// Most bytes of a LIST INFO body read; a list this large is all padding or
// damage, and its first items are still read.
constexpr size_t kMaxInfoList = 64 * 1024;

// Adds the items of a LIST INFO body (after the "INFO" type) to info's tags:
// title, artist, album, track, date, genre, comment, "commissioned" and a
// few other text items. Values are UTF-8 when they are valid UTF-8, else
// Latin-1. A damaged item ends the list; the items before it stay.
void readInfoItems(ByteReader items, MediaInfo& info);

// Reads a LIST INFO chunk (up to kMaxInfoList bytes of it) into info's tags.
void readInfoList(MediaSource& src, const ChunkRef& list, MediaInfo& info);

// Adds a bext chunk's description (as the comment), originator and
// origination date and time (as the date, "2024-05-01 12:34:56") to info's
// tags. A body shorter than the fields gives what it holds.
void readBext(MediaSource& src, const ChunkRef& bext, MediaInfo& info);

}  // namespace qrn
