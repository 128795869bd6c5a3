// SegmentTags: the Tags element of a Matroska segment. Tags that target the
// whole file (no track, edition, chapter or attachment UID) become the
// file's tags, those at the album or movie level (TargetTypeValue 50, the
// level of a Tag without one) before the other levels; tags aimed at one
// track never override them.
#pragma once

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn {

// Adds the file-level SimpleTags of the Tags body to info.tags. Returns the
// longest per-track DURATION tag in seconds (mkvmerge and ffmpeg write one
// per track), or a negative value when there is none.
double readSegmentTags(ByteReader tagsBody, MediaInfo& info);

}  // namespace qrn
