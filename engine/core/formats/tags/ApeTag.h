// ApeTag: APEv2 tags, found at the end of WavPack, TTA and MP3 files (before
// any ID3v1 tag) and, written by some taggers, at the start of an MP3.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// Size of an APEv2 header or footer.
constexpr size_t kApeFooterSize = 32;

// Reads the APEv2 tag whose footer, the kApeFooterSize bytes at `footer`,
// ends at `end` of src: text items go to info.tags, a cover art item to
// info.cover. Returns the tag's size with its header (0 when they are no
// footer); it may exceed `end` when damaged.
uint64_t readApeTagBefore(MediaSource& src, const uint8_t* footer, uint64_t end, MediaInfo& info);

// The whole size of the APEv2 tag whose header is the 32 bytes at p; 0 when
// they are no tag header.
uint64_t apeTagSize(const uint8_t* p);

// Reads the APEv2 tag that starts with its header at offset. Returns the
// tag's whole size (header, items, footer); 0 when no header starts there.
uint64_t readApeTagAt(MediaSource& src, uint64_t offset, MediaInfo& info);

}  // namespace qrn
