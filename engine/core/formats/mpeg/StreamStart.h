// StreamStart: where a video stream first becomes decodable (its first
// sequence header or parameter set), for streams cut from a longer
// recording, and which codec a program stream's video or audio carries when
// no stream map says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EsProbe.h"

namespace qrn {

// Bytes a parameter set may need past its start code to be recognised; a
// candidate closer than this to the end of the data waits for more.
constexpr size_t kStartLookahead = 96;

struct VideoStart {
  size_t at;         // offset of the header's start code; == size when none yet
  size_t keepFrom;   // when none: bytes before this can be dropped
  EsCodec codec;     // the codec the header belongs to
};

// Finds the first MPEG-1/2 sequence header, H.264 SPS or HEVC VPS/SPS in data.
// With sniff false only headers of `codec` count; with sniff true any of the
// three does and decides the codec. final: no more data will follow, so a
// candidate near the end is judged on what there is.
VideoStart findVideoStart(const uint8_t* data, size_t size, EsCodec codec, bool sniff, bool final);

// MPEG audio or ADTS AAC, whichever shows two frames in a row first; Unknown
// when neither does.
EsCodec sniffAudioCodec(const uint8_t* data, size_t size);

}  // namespace qrn
