// VorbisComment: the tag block shared by FLAC, Ogg Vorbis and Ogg Opus.
#pragma once

#include "../ByteReader.h"
#include "../MediaInfo.h"

namespace qrn {

// Most tags taken from one block; the rest are ignored.
constexpr uint32_t kMaxVorbisComments = 64;

// Reads vendor string, count and "KEY=value" entries (UTF-8) from r into
// info.tags, keys in lower case; stops quietly at the first entry that does
// not fit.
void readVorbisComments(ByteReader r, MediaInfo& info);

}  // namespace qrn
