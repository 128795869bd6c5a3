// SampleEntry: the first entry of an stsd box (codec, picture size, audio
// format) with what its child boxes add (esds, pasp, wave).
#pragma once

#include <cstdint>
#include <string>

#include "../../ByteReader.h"

namespace qrn {

struct SampleEntry {
  std::string codec;            // short name; the format code when unknown
  std::string profile;          // what the format code tells of the codec's profile ("HQ"); empty = nothing
  uint32_t width = 0, height = 0;
  uint32_t parH = 0, parV = 0;  // pixel aspect (pasp); 0 = none
  uint32_t sampleRate = 0;      // Hz
  uint32_t channels = 0;
  uint32_t bitDepth = 0;        // PCM only; 0 = not carried
  uint64_t bitRate = 0;         // esds average; 0 = unknown
};

// Reads the stsd body's first entry; handler is the track's hdlr type
// ('vide', 'soun'...). False when there is no entry.
bool readFirstSampleEntry(ByteReader stsd, uint32_t handler, SampleEntry& out);

}  // namespace qrn
