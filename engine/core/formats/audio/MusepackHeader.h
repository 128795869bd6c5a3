// MusepackHeader: the stream headers of Musepack's versions: SV8's packets
// (SH stream header, RG ReplayGain, EI encoder info), the SV7 header after
// "MP+", and the headerless first words of SV4 to SV6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrn {

// Samples per channel in an SV4 to SV7 frame.
constexpr uint32_t kMusepackFrameSamples = 1152;
// Bytes of the SV7 header ("MP+", version, six words).
constexpr size_t kMusepackSv7HeaderSize = 28;
// Bytes of the first words that say an SV4 to SV6 stream.
constexpr size_t kMusepackOldHeaderSize = 8;

struct MusepackStream {
  int version = 0;            // stream version, 4 to 8
  uint32_t sampleRate = 0;    // Hz
  uint32_t channels = 0;
  uint64_t samples = 0;       // per channel, the decoder's delay and the SV8 leading silence left out; 0 = unknown
  int profile = -1;           // the encoder's profile (10 = Standard); -1 = not given
  bool trackGainSet = false;  // ReplayGain, in dB
  bool albumGainSet = false;
  double trackGain = 0;
  double albumGain = 0;
};

// An SV8 packet's key and the size of the whole packet (key and size field
// included), and where its payload starts.
struct Sv8Packet {
  char key[3] = {0, 0, 0};
  uint64_t size = 0;
  size_t headerBytes = 0;
};

// Reads the packet header at p[0..n); false when the key is not two capital
// letters or the size is damaged (shorter than its own header).
bool readSv8Packet(const uint8_t* p, size_t n, Sv8Packet& out);

// The SH (stream header) payload: version, sample count, silence, rate,
// channels; false when damaged or not version 8.
bool readSv8StreamHeader(const uint8_t* p, size_t n, MusepackStream& out);
// The RG payload: the track and album gains (a gain of 0 is not set).
void readSv8ReplayGain(const uint8_t* p, size_t n, MusepackStream& out);
// The EI payload: the encoder's profile.
void readSv8EncoderInfo(const uint8_t* p, size_t n, MusepackStream& out);

// The SV7 header at p[0..n) ("MP+" first); false when it is none.
bool readMusepackSv7(const uint8_t* p, size_t n, MusepackStream& out);

// The first kMusepackOldHeaderSize bytes of an SV4 to SV6 stream, which has
// no signature: taken for one when the version, the block size and the
// frame count (against fileSize, the bytes the frames may fill) agree.
bool readMusepackOld(const uint8_t* p, size_t n, uint64_t fileSize, MusepackStream& out);

// "Standard", "Extreme", "quality 9" … for a profile index; empty for the
// indexes without a name.
std::string musepackProfileName(int profile);

}  // namespace qrn
