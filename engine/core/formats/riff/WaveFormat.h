// WaveFormat: the WAVEFORMATEX block shared by WAV, AVI, Wave64, ASF and
// Matroska's ACM mode (read from a fmt or strf chunk), the video codec of a
// BITMAPINFOHEADER, the RIFF four-character codes and the size that RIFF
// writers leave unknown.
#pragma once

#include <cstdint>
#include <string>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "../codec/AacConfig.h"
#include "../common/ChunkWalker.h"

namespace qrn {

// A little-endian four-character code, as it reads from a RIFF file.
constexpr uint32_t fourCc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// The code as printable text; bytes outside printable ASCII become '.'.
std::string fourCcText(uint32_t code);

// RIFF size fields hold 32 bits; RF64 and unknown-length writers put this
// value there instead.
constexpr uint32_t kUnknownChunkSize = 0xFFFFFFFF;

// WAVEFORMATEX with the extensible sub-format, as far as the block carries it.
struct WaveFormat {
  uint16_t formatTag = 0;     // 0xFFFE: the real tag is in subFormat
  uint16_t channels = 0;
  uint32_t sampleRate = 0;    // Hz
  uint32_t byteRate = 0;      // bytes per second
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t subFormat = 0;     // first two bytes of the sub-format GUID; 0 = none
  bool haveAac = false;       // AAC tags: the extra data held an AudioSpecificConfig
  AacConfig aac;
};

// Decodes a fmt / strf block; false when it is shorter than the 16-byte core.
bool readWaveFormat(ByteReader r, WaveFormat& out);

// Reads a fmt chunk (WAV, Wave64) as readWaveFormat decodes it.
bool readFormatChunk(MediaSource& src, const ChunkRef& fmt, WaveFormat& out);

// The codec a WAVE format tag names; null for a tag the table lacks.
const char* waveCodecName(uint16_t tag);

// The audio stream a format block describes (codec, rate, channels, bits,
// bit rate).
StreamInfo waveFormatStream(const WaveFormat& f);

// The codec of a BITMAPINFOHEADER's compression field (AVI, ASF, Matroska's
// VFW mode) into s.codec and s.profile: the name of its four-character code
// (common/VideoCodes.h), "Uncompressed RGB" for BI_RGB (0), else the code
// itself. False when the code was shown raw.
bool nameBitmapCompression(uint32_t compression, StreamInfo& s);

// Seconds of audio in dataSize bytes of the stream s that f describes: whole
// blocks for PCM-like formats, else samples (a fact or ds64 count; 0 = none)
// over the rate, else bytes over the byte rate; negative when none applies.
double waveDuration(const WaveFormat& f, const StreamInfo& s, uint64_t dataSize, uint64_t samples);

}  // namespace qrn
