// Id3v2Frames: walks the frames of an ID3v2 tag body by their headers,
// reading only the frames the report shows (text, comments, the head of a
// picture) and stepping over the rest by their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "../../MediaInfo.h"

namespace qrn {

// Up to n bytes of the tag body at offset; fewer at the body's end or when
// no more can be read.
using TagBodyReader = std::function<std::vector<uint8_t>(uint64_t offset, size_t n)>;

// Most frames looked at in one tag.
constexpr size_t kMaxId3v2Frames = 512;
// Most bytes of frame contents read from one tag, all frames together.
constexpr size_t kMaxId3v2Read = 256 * 1024;

// Reads the frames in [start, end) of a tag body of the given major version
// (2, 3 or 4) into info's tags and cover. unsyncAll: version 4's tag-wide
// unsynchronisation flag (version 2 and 3 tags are resynchronised whole
// before they get here).
void readId3v2Frames(const TagBodyReader& read, uint64_t start, uint64_t end, uint8_t version, bool unsyncAll,
                     MediaInfo& info);

}  // namespace qrn
