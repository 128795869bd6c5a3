// LoasHeader: AAC in LATM inside a LOAS sync stream (MPEG-4 Audio's
// AudioSyncStream, the transport of stream type 0x11 in broadcast). Each
// frame opens with an 11-bit sync and its length; the stream mux config that
// holds the AudioSpecificConfig comes with some frames, the others say they
// use the same one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AudioFrame.h"

namespace qrn {

// Bytes of the sync and length field.
constexpr size_t kLoasHeaderBytes = 3;

// Decodes the frame at p: a LOAS sync, a length that fits, and a stream mux
// config of version 0 or 1 with its first AudioSpecificConfig. Frames that
// reuse an earlier config (no rate of their own) are refused, so the first
// frame found describes the stream. The codec name is the object type's
// ("AAC LC", "HE-AAC", "HE-AACv2"); 1024 samples, 2048 with SBR.
bool readLoasFrame(const uint8_t* p, size_t avail, AudioFrame& out);

}  // namespace qrn
