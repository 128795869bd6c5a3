// MpegAudioHeader: the MPEG-1/2/2.5 audio frame header (layers I, II, III), shared by
// the MP3 parser and the program and transport stream parsers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AudioFrame.h"

namespace qrn {

// One decoded 32-bit frame header.
struct MpegAudioHeader {
  int version = 0;           // 10 = MPEG-1, 20 = MPEG-2, 25 = MPEG-2.5
  int layer = 0;             // 1, 2 or 3
  uint32_t bitRate = 0;      // bits per second; 0 = "free format"
  uint32_t sampleRate = 0;   // Hz
  uint32_t channels = 0;     // 1 or 2
  uint32_t samplesPerFrame = 0;
  uint32_t frameSize = 0;    // bytes including the header; 0 for free format
  bool padding = false;
  bool crc = false;          // a 16-bit CRC follows the header
  int channelMode = 0;       // 0 stereo, 1 joint, 2 dual, 3 mono
};

// Decodes the big-endian header word; false when it is not a valid header
// (no sync, reserved version, layer, bit rate or sample rate).
bool decodeMpegAudioHeader(uint32_t word, MpegAudioHeader& out);

// Offset of the side information's end in a layer III frame, i.e. where a
// Xing/Info tag would start, counted from the frame's first byte.
uint32_t mpegAudioXingOffset(const MpegAudioHeader& h);

// Short codec name: "MP1", "MP2" or "MP3"; empty for an invalid layer.
const char* mpegAudioCodecName(int layer);
// Name by version and layer, as a multiplex's stream is named: "MPEG-1
// Audio Layer II", "MPEG-2 Audio Layer III" (MPEG-2.5 counts as MPEG-2).
const char* mpegAudioFullName(const MpegAudioHeader& h);

// Bytes readMpegAudioFrame needs.
constexpr size_t kMpegAudioHeaderBytes = 4;

// The header at p as an AudioFrame (family: version * 10 + layer, codec
// "MP1", "MP2" or "MP3"); free-format frames, whose size the header does not
// give, are not taken.
bool readMpegAudioFrame(const uint8_t* p, size_t avail, AudioFrame& out);

// Finds the first offset in [from, size) where a valid header starts and,
// when the data reaches that far, the next frame starts with a header of the
// same version, layer and sample rate. Returns size when none is found.
size_t findMpegAudioFrame(const uint8_t* data, size_t size, size_t from, MpegAudioHeader& out);

}  // namespace qrn
