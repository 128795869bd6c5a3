#include "LoasHeader.h"

#include "AacConfig.h"
#include "BitReader.h"

namespace qrn {

namespace {

constexpr uint32_t kLoasSync = 0x2B7;
constexpr uint32_t kSamplesPerFrame = 1024;
// The object type family of every LATM stream (frames of one stream share it).
constexpr uint32_t kFamilyLatm = 0x4C41;

// LatmGetValue: a 2-bit count of bytes less one, then the bytes.
uint32_t latmValue(BitReader& b) {
  uint32_t bytes = b.bits(2) + 1;
  uint32_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v = v << 8 | b.bits(8);
  return v;
}

}  // namespace

bool readLoasFrame(const uint8_t* p, size_t avail, AudioFrame& out) {
  if (avail < kLoasHeaderBytes || (uint32_t(p[0]) << 3 | p[1] >> 5) != kLoasSync) return false;
  uint32_t length = uint32_t(p[1] & 0x1F) << 8 | p[2];
  size_t body = length < avail - kLoasHeaderBytes ? length : avail - kLoasHeaderBytes;
  BitReader b(p + kLoasHeaderBytes, body);
  if (b.bit()) return false;  // useSameStreamMux: the config came earlier
  uint32_t version = b.bit();
  if (version && b.bit()) return false;  // audioMuxVersionA 1 is reserved
  if (version) latmValue(b);             // taraBufferFullness
  b.skip(1 + 6 + 4 + 3);                 // same time framing, sub-frames, programs, layers
  if (version) latmValue(b);             // ascLen
  AacConfig config;
  if (!readAacConfig(b, config) || b.bad) return false;
  out.size = kLoasHeaderBytes + length;
  out.samples = config.sbr ? 2 * kSamplesPerFrame : kSamplesPerFrame;
  out.sampleRate = config.sampleRate;
  out.channels = config.channels;
  out.bitRate = 0;
  out.family = kFamilyLatm;
  out.codec = aacConfigName(config);
  return true;
}

}  // namespace qrn
