// TagStreams: the stream an FLV audio or video tag describes, from the first
// bytes of its data: the codec and, where the codec's own header carries
// them, the sample rate and channels or the picture size.
#pragma once

#include <cstdint>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn::flv {

// An audio tag's data: the format byte and what follows it (an MPEG audio
// frame header, an AAC AudioSpecificConfig). `configured` is false for AAC
// until a sequence header has given the real rate and channels.
StreamInfo audioTagStream(ByteReader data, bool& configured);

// A video tag's data: the codec byte and the picture header that follows
// (Sorenson H.263, VP6, screen video, the AVC or HEVC configuration record).
// `configured` is false for AVC and HEVC until their sequence header has
// given the size.
StreamInfo videoTagStream(ByteReader data, bool& configured);

// The codec an onMetaData audiocodecid or videocodecid names; empty when
// unknown.
const char* audioCodecName(uint32_t id);
const char* videoCodecName(uint32_t id);

}  // namespace qrn::flv
