// AacConfig: the AAC fields that MP4 (esds), Matroska (CodecPrivate) and
// ADTS headers share: audio object types, sampling frequency indices and
// channel configurations.
#pragma once

#include <cstdint>

namespace qrn {

// Short name for an audio object type (2 = "AAC LC"); "AAC" when unlisted.
const char* aacObjectName(uint32_t objectType);

// Hz for a sampling frequency index; 0 for reserved indices.
uint32_t aacSampleRate(uint32_t index);

// Channels for a channel configuration; 0 when given elsewhere (0) or reserved.
uint32_t aacChannels(uint32_t config);

}  // namespace qrn
