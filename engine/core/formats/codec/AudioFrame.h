// AudioFrame: what one frame header of an elementary audio stream (MPEG
// audio, ADTS AAC, AC-3, E-AC-3, DTS) says, and the search for the first
// frame of a stream, confirmed by the frames that follow it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

struct AudioFrame {
  uint32_t size = 0;        // bytes, header included; never 0 for a valid frame
  uint32_t samples = 0;     // samples per channel it adds; 0 for a frame that adds no time (a dependent substream)
  uint32_t sampleRate = 0;  // Hz
  uint32_t channels = 0;    // 0 = not given by the header
  uint64_t bitRate = 0;     // bits per second the header names; 0 = none
  uint32_t family = 0;      // the kind of frame within its format; frames of one stream share it
  const char* codec = "";   // short codec name
};

// Decodes the frame header at p (avail bytes at hand); false when no valid
// header starts there.
using FrameHeaderReader = bool (*)(const uint8_t* p, size_t avail, AudioFrame& out);

struct FrameFormat {
  FrameHeaderReader read;
  size_t headerBytes;  // bytes read needs to decide
};

// True when b can follow a in one stream: same family and sample rate (a
// frame without a rate of its own, such as a DTS-HD substream, belongs to
// the stream it follows).
inline bool sameAudioStream(const AudioFrame& a, const AudioFrame& b) {
  return a.family == b.family && (a.sampleRate == b.sampleRate || b.sampleRate == 0);
}

// Frames that must follow a header found after junk, where the data holds
// them, before it is taken as the start of a stream.
constexpr int kConfirmFrames = 3;

// The first offset in [from, size) where a frame that adds time starts,
// followed by `confirm` frames of the same stream. When the data ends before
// they all could be seen, dataEnds says whether that passes (the data is the
// rest of the file: a file cut short still has its first frame). Returns
// size when there is none.
size_t findAudioFrame(const uint8_t* data, size_t size, size_t from, const FrameFormat& format, AudioFrame& out,
                      int confirm = kConfirmFrames, bool dataEnds = true);

}  // namespace qrn
