// Cover: the one rule for which of a file's pictures is its cover, whatever
// carries them (ID3v2 APIC, FLAC PICTURE and METADATA_BLOCK_PICTURE, MP4
// covr, Matroska attachments, ASF WM/Picture, APEv2 cover items), and what
// kind of image a picture is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../../MediaInfo.h"

namespace qrn {

// "JPEG", "PNG", "GIF", "BMP" or "WebP" by the picture's first bytes, else
// "image".
const char* imageTypeOf(const uint8_t* data, size_t n);

// The type by the picture's first bytes, else by the MIME type its tag
// declares ("image/jpeg", or ID3v2.2's "JPG"); "image" when neither tells.
const char* pictureType(const uint8_t* data, size_t n, std::string_view mime);

// True when a picture, a front cover or not, would become the cover: the
// first front cover wins, and until one comes the first picture of any
// kind. False tells a reader it need not read that picture; false for a
// front cover means the cover is settled.
inline bool coverWanted(const CoverInfo& cover, bool front) { return cover.type.empty() || (front && !cover.front); }

// Makes picture the cover when coverWanted says so. Pictures are offered in
// the order of their sources' precedence (an ID3v2 tag before an APEv2 tag).
void offerCover(CoverInfo& cover, const CoverInfo& picture);

}  // namespace qrn
