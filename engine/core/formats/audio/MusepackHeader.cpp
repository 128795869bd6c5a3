#include "MusepackHeader.h"

#include <cstring>
#include <iterator>

#include "../../ByteReader.h"

namespace qrn {

namespace {

constexpr uint32_t kSampleRates[4] = {44100, 48000, 37800, 32000};

// SV8 sizes and counts are big-endian groups of 7 bits, a set top bit
// meaning "more follow"; nine groups hold any 63-bit value.
constexpr int kMaxVarintBytes = 9;
constexpr uint8_t kSv8Version = 8;
// SV8 keeps gains as 256 times a level below this reference, in dB.
constexpr double kSv8GainReference = 64.82;
constexpr double kSv8GainUnit = 256;
// SV7 keeps them in hundredths of a dB.
constexpr double kSv7GainUnit = 100;

// SV7: the version byte's low nibble; the high one is the minor version.
constexpr uint8_t kSv7 = 7;

// SV4 to SV6: the fields of the first word.
constexpr int kOldVersionShift = 11;
constexpr uint32_t kOldVersionMask = 0x3FF;
constexpr uint32_t kOldBlockSizeMask = 0x3F;
constexpr uint32_t kOldIntensityStereo = 1u << 22;
// Every such stream has one block per frame.
constexpr uint32_t kOldBlockSize = 1;
// SV5 and earlier count one frame too many.
constexpr int kFirstExactCount = 6;
// Bytes a frame of these versions may fill on average: a stream outside
// this is no Musepack stream.
constexpr uint64_t kOldMinFrameBytes = 16;
constexpr uint64_t kOldMaxFrameBytes = 4096;

bool readVarint(ByteReader& r, uint64_t& out) {
  out = 0;
  for (int i = 0; i < kMaxVarintBytes; ++i) {
    uint8_t b = r.u8();
    if (r.failed()) return false;
    out = out << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

bool isCapital(uint8_t c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool readSv8Packet(const uint8_t* p, size_t n, Sv8Packet& out) {
  ByteReader r(p, n);
  uint8_t a = r.u8(), b = r.u8();
  uint64_t size = 0;
  if (r.failed() || !isCapital(a) || !isCapital(b) || !readVarint(r, size) || size < r.pos()) return false;
  out.key[0] = static_cast<char>(a);
  out.key[1] = static_cast<char>(b);
  out.size = size;
  out.headerBytes = r.pos();
  return true;
}

bool readSv8StreamHeader(const uint8_t* p, size_t n, MusepackStream& out) {
  ByteReader r(p, n);
  r.skip(4);  // CRC
  uint8_t version = r.u8();
  uint64_t samples = 0, silence = 0;
  if (r.failed() || version != kSv8Version || !readVarint(r, samples) || !readVarint(r, silence)) return false;
  uint8_t b1 = r.u8(), b2 = r.u8();
  if (r.failed()) return false;
  uint32_t rateIndex = b1 >> 5;
  if (rateIndex >= std::size(kSampleRates)) return false;
  out.version = kSv8Version;
  out.sampleRate = kSampleRates[rateIndex];
  out.channels = (b2 >> 4) + 1u;
  out.samples = silence < samples ? samples - silence : 0;
  return true;
}

void readSv8ReplayGain(const uint8_t* p, size_t n, MusepackStream& out) {
  ByteReader r(p, n);
  r.skip(1);  // version
  uint16_t track = r.be16();
  r.skip(2);  // peak
  uint16_t album = r.be16();
  if (r.failed()) return;
  out.trackGainSet = track != 0;
  out.albumGainSet = album != 0;
  out.trackGain = kSv8GainReference - track / kSv8GainUnit;
  out.albumGain = kSv8GainReference - album / kSv8GainUnit;
}

void readSv8EncoderInfo(const uint8_t* p, size_t n, MusepackStream& out) {
  // Seven bits of eight times the profile, then the PNS flag.
  if (n >= 1) out.profile = (p[0] >> 1) / 8;
}

bool readMusepackSv7(const uint8_t* p, size_t n, MusepackStream& out) {
  if (n < kMusepackSv7HeaderSize || std::memcmp(p, "MP+", 3) != 0 || (p[3] & 0x0F) != kSv7) return false;
  // Little-endian words, their fields from the top bit down.
  ByteReader r(p + 4, n - 4);
  uint32_t frames = r.le32();
  uint32_t flags = r.le32();
  uint32_t titleGain = r.le32();
  uint32_t albumGain = r.le32();
  uint32_t gapless = r.le32();
  out.version = kSv7;
  out.sampleRate = kSampleRates[flags >> 16 & 3];
  out.channels = 2;
  out.profile = static_cast<int>(flags >> 20 & 0xF);
  out.trackGainSet = (titleGain >> 16) != 0;
  out.albumGainSet = (albumGain >> 16) != 0;
  out.trackGain = static_cast<int16_t>(titleGain >> 16) / kSv7GainUnit;
  out.albumGain = static_cast<int16_t>(albumGain >> 16) / kSv7GainUnit;
  // With true gapless the last frame says how many of its samples count.
  uint32_t lastSamples = gapless >> 20 & 0x7FF;
  out.samples = uint64_t(frames) * kMusepackFrameSamples;
  if ((gapless >> 31) && frames && lastSamples <= kMusepackFrameSamples)
    out.samples -= kMusepackFrameSamples - lastSamples;
  return true;
}

bool readMusepackOld(const uint8_t* p, size_t n, uint64_t fileSize, MusepackStream& out) {
  if (n < kMusepackOldHeaderSize) return false;
  uint32_t first = ByteReader::loadLe32(p);
  uint32_t second = ByteReader::loadLe32(p + 4);
  int version = static_cast<int>(first >> kOldVersionShift & kOldVersionMask);
  if (version < 4 || version > 6 || (first & kOldBlockSizeMask) != kOldBlockSize || (first & kOldIntensityStereo))
    return false;
  uint64_t frames = version >= 5 ? second : second >> 16;
  if (version < kFirstExactCount && frames) --frames;
  if (frames == 0 || fileSize / frames < kOldMinFrameBytes || fileSize / frames > kOldMaxFrameBytes) return false;
  out.version = version;
  out.sampleRate = kSampleRates[0];
  out.channels = 2;
  out.samples = frames * kMusepackFrameSamples;
  return true;
}

std::string musepackProfileName(int profile) {
  static constexpr const char* kNames[16] = {"",         "Experimental", "",         "",        "",         "quality 0",
                                             "quality 1", "Telephone",   "Thumb",    "Radio",   "Standard", "Extreme",
                                             "Insane",    "BrainDead",   "quality 9", "quality 10"};
  if (profile < 0 || profile >= 16) return "";
  return kNames[profile];
}

}  // namespace qrn
