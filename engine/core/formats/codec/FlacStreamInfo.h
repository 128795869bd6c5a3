// FlacStreamInfo: what FLAC files and FLAC in Ogg share: the metadata block
// types and the audio fields of STREAMINFO.
#pragma once

#include <cstdint>

#include "../../MediaInfo.h"

namespace qrn {

constexpr uint8_t kFlacStreamInfo = 0;
constexpr uint8_t kFlacVorbisComment = 4;
constexpr uint8_t kFlacPicture = 6;
// Set in a block header's type byte on the last metadata block.
constexpr uint8_t kFlacLastBlock = 0x80;

// Takes rate, channels and bit depth from the 64 bits of STREAMINFO that
// follow its block and frame size limits; returns the total samples
// (0: unknown).
inline uint64_t unpackFlacStreamInfo(uint64_t bits, StreamInfo& s) {
  s.sampleRate = static_cast<uint32_t>(bits >> 44);
  s.channels = static_cast<uint32_t>((bits >> 41) & 7) + 1;
  s.bitDepth = static_cast<uint32_t>((bits >> 36) & 31) + 1;
  return bits & 0xFFFFFFFFFull;
}

}  // namespace qrn
