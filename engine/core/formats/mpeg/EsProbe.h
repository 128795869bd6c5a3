// EsProbe: reads stream parameters from the first bytes of an elementary
// stream carried in a program or transport stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"

namespace qrn {

// What the container says a stream holds.
// Aac is ADTS; Latm is AAC in LATM/LOAS.
enum class EsCodec { Unknown, MpegVideo, H264, Hevc, MpegAudio, Aac, Latm, Ac3, Eac3, Lpcm };

// True for the audio codecs above.
bool isAudioCodec(EsCodec codec);

// True for the video codecs above.
bool isVideoCodec(EsCodec codec);

// Fills codec and parameters of `out` from the stream's first bytes. Fields
// the bytes do not give stay unknown; the codec name falls back to the
// container's word. Returns the audio frame length in samples (0 = unknown),
// used to close the stream's duration after its last time stamp.
uint32_t probeElementaryStream(EsCodec codec, const uint8_t* data, size_t size, StreamInfo& out);

// True when out describes MPEG audio Layer II (the streams the delay is for).
bool isMpegLayer2(const StreamInfo& s);

}  // namespace qrn
