// OggCodecs: what an Ogg logical stream carries, told from its first packet
// (Vorbis, Opus, FLAC, Speex, Theora), with what its granule positions
// count so that its last one gives its duration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "OggPage.h"

namespace qrn {

enum class OggCodec { Unknown, Vorbis, Opus, Flac, Speex, Theora };

struct OggStreamType {
  OggCodec codec = OggCodec::Unknown;
  StreamInfo stream;             // kind, codec name, rates, size
  // Header packets up to and including the comment packet (FLAC: all its
  // metadata packets; 0 = until the one flagged last).
  uint32_t headerPackets = 1;
  // Bytes before the Vorbis comment block in the comment packet (its
  // packet type and codec name).
  uint32_t commentPrefix = 0;
  uint64_t preSkip = 0;          // Opus: samples to drop at the start
  uint32_t samplesPerPacket = 0; // Speex
  // Theora: frame rate, the keyframe shift of its granule positions, and
  // whether they count frames from 1 (bitstream 3.2.1 on) or from 0.
  uint32_t frameNum = 0, frameDen = 0;
  uint8_t keyframeShift = 0;
  bool countsFromOne = true;
};

// Identifies the stream from its first packet (n bytes); an unknown stream
// keeps OggCodec::Unknown and a Data stream.
OggStreamType identifyOggStream(const uint8_t* packet, size_t n);

// Identifies the stream whose first page (a beginning-of-stream page, where
// the identification packet is alone) is bos.
OggStreamType identifyOggStreamAt(MediaSource& src, const OggPage& bos);

// Seconds from the start of the stream to the end of the granule position,
// start being the granule position where the stream begins (Speex); negative
// when the stream's type gives no time.
double oggGranuleSeconds(const OggStreamType& type, uint64_t granule, int64_t start);

}  // namespace qrn
