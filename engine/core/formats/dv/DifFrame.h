// DifFrame: the DIF blocks of a DV frame: the section types that open each
// DIF sequence, the video system from the header block and the VAUX source
// packs, and the audio from the AAUX source pack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

constexpr size_t kDifBlockSize = 80;
// 150 blocks: a header, two subcode, three VAUX, then audio and video.
constexpr size_t kDifSequenceSize = 150 * kDifBlockSize;
// The first two sequences of a frame hold every pack the report needs.
constexpr size_t kDifPackWindow = 2 * kDifSequenceSize;

struct DvVideo {
  uint32_t width = 0, height = 0;
  uint32_t rateNum = 0, rateDen = 1;  // frames per second as a fraction
  uint32_t frameBytes = 0;            // bytes of one frame
  uint32_t darNum = 0, darDen = 0;    // display aspect ratio
  const char* system = "";            // "PAL", "NTSC", "DVCPRO50 PAL", "DVCPRO HD 1080i" …
};

struct DvAudio {
  uint32_t sampleRate = 0;  // Hz; 0 = no audio
  uint32_t bits = 0;        // 16, or 12 (nonlinear), or 20
  uint32_t pairs = 0;       // stereo pairs, each one stream
};

// True when p[0..n) starts with the blocks of a frame's first DIF sequence
// (header, subcode, VAUX, audio and video in their places).
bool isDifFrameStart(const uint8_t* p, size_t n);

// The video system from the frame's header block and VAUX source packs;
// false for a system of unknown size.
bool readDvVideo(const uint8_t* p, size_t n, DvVideo& out);

// The audio of the AAUX source pack in the first sequence that carries it
// (even sequences in their fourth audio block, odd ones in their first);
// false when the frame has none or an unknown rate or mode.
bool readDvAudio(const uint8_t* p, size_t n, DvAudio& out);

}  // namespace qrn
