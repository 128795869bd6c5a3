// Ape: APEv2 tags as found at the end of WavPack (and other) files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../MediaInfo.h"

namespace qrn {

// Reads an APEv2 tag whose footer ends at data[end] (end = size of the data
// before any ID3v1 tag); text items go to info.tags. Returns the tag's size
// in bytes (0 when there is no tag there).
uint64_t readApeTag(const uint8_t* data, size_t end, MediaInfo& info);

}  // namespace qrn
