#include "Compression.h"

#include "../common/BigEndianCode.h"

namespace qrn {

namespace {

// Integer PCM sample sizes are 1 to 32 bits.
constexpr uint32_t kMaxPcmBits = 32;

// Bits per sample of integer PCM whose size COMM gives.
constexpr uint32_t kCommSampleSize = 0xFFFFFFFF;

struct Entry {
  uint32_t code;
  const char* codec;
  uint32_t bitDepth;      // kCommSampleSize: COMM's sample size
  uint32_t packetBytes;
  uint32_t packetFrames;
};

constexpr Entry kEntries[] = {
    // Integer PCM: big-endian, little-endian ('sowt'), unsigned 8-bit ('raw ').
    {bigEndianCode("NONE"), "PCM", kCommSampleSize, 0, 1},
    {bigEndianCode("twos"), "PCM", kCommSampleSize, 0, 1},
    {bigEndianCode("sowt"), "PCM", kCommSampleSize, 0, 1},
    {bigEndianCode("raw "), "PCM", kCommSampleSize, 0, 1},
    // Fixed-size integer PCM, big- and little-endian.
    {bigEndianCode("in24"), "PCM", 24, 3, 1},
    {bigEndianCode("42ni"), "PCM", 24, 3, 1},
    {bigEndianCode("in32"), "PCM", 32, 4, 1},
    {bigEndianCode("23ni"), "PCM", 32, 4, 1},
    {bigEndianCode("fl32"), "PCM float", 32, 4, 1},
    {bigEndianCode("FL32"), "PCM float", 32, 4, 1},
    {bigEndianCode("fl64"), "PCM float", 64, 8, 1},
    {bigEndianCode("FL64"), "PCM float", 64, 8, 1},
    {bigEndianCode("alaw"), "A-law", 0, 1, 1},
    {bigEndianCode("ALAW"), "A-law", 0, 1, 1},
    {bigEndianCode("ulaw"), "mu-law", 0, 1, 1},
    {bigEndianCode("ULAW"), "mu-law", 0, 1, 1},
    // Packets of fixed size; COMM counts the packets, not the frames.
    {bigEndianCode("ima4"), "IMA ADPCM", 0, 34, 64},
    {bigEndianCode("MAC3"), "MACE 3:1", 0, 2, 6},
    {bigEndianCode("MAC6"), "MACE 6:1", 0, 1, 6},
    {bigEndianCode("GSM "), "GSM", 0, 33, 160},
    // Named, but of no fixed layout.
    {bigEndianCode("QDM2"), "QDesign Music 2", 0, 0, 1},
    {bigEndianCode("QDMC"), "QDesign Music", 0, 0, 1},
    {bigEndianCode("Qclp"), "QCELP", 0, 0, 1},
};

}  // namespace

AiffCodec aiffCodec(uint32_t compressionType, uint32_t sampleSize) {
  AiffCodec out;
  for (const Entry& e : kEntries) {
    if (e.code != compressionType) continue;
    out.codec = e.codec;
    out.packetFrames = e.packetFrames;
    if (e.bitDepth == kCommSampleSize) {
      // Sample sizes outside 1..32 bits are damage: no layout to rely on.
      if (sampleSize >= 1 && sampleSize <= kMaxPcmBits) {
        out.bitDepth = sampleSize;
        out.packetBytes = (sampleSize + 7) / 8;
      }
    } else {
      out.bitDepth = e.bitDepth;
      out.packetBytes = e.packetBytes;
    }
    return out;
  }
  out.codec = bigEndianCodeText(compressionType);
  return out;
}

}  // namespace qrn
