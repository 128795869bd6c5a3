// VorbisComment: the tag block shared by FLAC, Ogg Vorbis, Opus, Speex,
// Theora and FLAC in Ogg, read entry by entry from the file so that a large
// entry (a picture in base64) is stepped over rather than read.
#pragma once

#include <string>

#include "../../MediaInfo.h"
#include "../common/SpanReader.h"

namespace qrn {

// Most entries taken from one block; the rest are ignored.
constexpr uint32_t kMaxVorbisComments = 256;

// Reads vendor string, count and "KEY=value" entries (UTF-8) from r: the
// text entries into info.tags (a field given twice: its values joined), a
// METADATA_BLOCK_PICTURE entry offered as the cover, and a LANGUAGE entry
// (an ISO 639 code) into *language when language is not null. Stops quietly
// at the first entry that does not fit.
void readVorbisComments(SpanReader& r, MediaInfo& info, std::string* language);

}  // namespace qrn
