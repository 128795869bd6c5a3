// AvcConfig: the AVC and HEVC decoder configuration records (avcC, hvcC) that
// MP4 sample entries, Matroska's CodecPrivate and FLV sequence headers carry,
// read to their first sequence parameter set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "H264Sps.h"
#include "HevcSps.h"

namespace qrn {

// Decodes the first SPS of an AVCDecoderConfigurationRecord of size bytes;
// false when there is none or it is damaged.
bool readAvcConfig(const uint8_t* p, size_t size, H264Sps& out);

// Decodes the first SPS of an HEVCDecoderConfigurationRecord; false when
// there is none or it is damaged.
bool readHevcConfig(const uint8_t* p, size_t size, HevcSps& out);

}  // namespace qrn
