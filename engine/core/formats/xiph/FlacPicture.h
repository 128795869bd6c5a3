// FlacPicture: the picture block of FLAC (a PICTURE metadata block, and the
// same bytes in base64 as the METADATA_BLOCK_PICTURE comment of Ogg
// streams): what the picture is and how big, never its data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"

namespace qrn {

// Bytes of a picture block enough for its header (type, MIME type,
// description, dimensions, data length) and the data's first bytes.
constexpr size_t kPicturePrefix = 2048;

// Decodes the header from the first n bytes of a block of blockSize bytes
// into out (a front cover when its picture type is 3); false when the
// header does not fit in them or claims more data than the block holds.
bool parsePicture(const uint8_t* prefix, size_t n, uint64_t blockSize, CoverInfo& out);

}  // namespace qrn
