// AacConfig: the AAC fields that MP4 (esds), Matroska (CodecPrivate), FLV,
// RIFF (WAVE_FORMAT extra data) and ADTS headers share: audio object types,
// sampling frequency indices, channel configurations, and the one decoder of
// the AudioSpecificConfig every container carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"
#include "BitReader.h"

namespace qrn {

// Short name for an audio object type (2 = "AAC LC"); "AAC" when unlisted.
const char* aacObjectName(uint32_t objectType);

// Hz for a sampling frequency index; 0 for reserved indices.
uint32_t aacSampleRate(uint32_t index);

// Channels for a channel configuration; 0 when given elsewhere (0) or reserved.
uint32_t aacChannels(uint32_t config);

// What an AudioSpecificConfig says.
struct AacConfig {
  uint32_t objectType = 0;   // of the core coder (2 for HE-AAC over LC), escape resolved
  uint32_t coreRate = 0;     // Hz of the core coder
  uint32_t sampleRate = 0;   // Hz of the output: the SBR rate where SBR is signalled
  uint32_t channels = 0;     // output channels (parametric stereo makes 2 of 1); 0 = not said
  bool sbr = false;          // spectral band replication signalled
  bool ps = false;           // parametric stereo signalled
};

// Name of the stream a config describes: "HE-AACv2" with parametric stereo,
// "HE-AAC" with SBR, else the core object type's name.
const char* aacConfigName(const AacConfig& c);

// Decodes an AudioSpecificConfig from the reader's position; the reader's
// end bounds it (the sync extension that signals SBR backward-compatibly
// sits in its last bits). False when it is cut short or names a reserved
// rate.
bool readAacConfig(BitReader& b, AacConfig& out);

// The same over size bytes at p.
bool decodeAacConfig(const uint8_t* p, size_t size, AacConfig& out);

// Codec name, rate and channels of the audio stream s from its config. The
// rate s holds already (the container's; 0 = none) stands where it is twice
// the config's and no SBR is signalled: implicit SBR doubles the output.
void describeAacStream(const AacConfig& c, StreamInfo& s);

}  // namespace qrn
