#include "AdtsHeader.h"

#include "AacConfig.h"

namespace qrn {

namespace {

constexpr uint32_t kSamplesPerBlock = 1024;
constexpr size_t kCrcBytes = 2;

}  // namespace

bool readAdtsFrame(const uint8_t* p, size_t avail, AudioFrame& out) {
  // 12 sync bits, then the layer, which is always 0.
  if (avail < kAdtsHeaderBytes || p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) return false;
  bool crc = (p[1] & 1) == 0;
  uint32_t objectType = (p[2] >> 6) + 1u;  // the profile is the object type minus one
  uint32_t rate = aacSampleRate(p[2] >> 2 & 15);
  uint32_t channelConfig = uint32_t(p[2] & 1) << 2 | p[3] >> 6;
  uint32_t length = uint32_t(p[3] & 3) << 11 | uint32_t(p[4]) << 3 | p[5] >> 5;
  uint32_t blocks = (p[6] & 3) + 1u;
  // A frame holds at least its header (and CRC).
  if (rate == 0 || length < kAdtsHeaderBytes + (crc ? kCrcBytes : 0)) return false;
  out.size = length;
  out.samples = blocks * kSamplesPerBlock;
  out.sampleRate = rate;
  out.channels = aacChannels(channelConfig);
  out.bitRate = 0;
  out.family = objectType;
  out.codec = aacObjectName(objectType);
  return true;
}

}  // namespace qrn
