/*
 * Decodes a Monkey's Audio header, which starts with "MAC ", into an ApeHeader. The version picks
 * the layout: a separate descriptor and header from 3980 on, otherwise the single older header.
 * Each layout reader works on a copy of the reader positioned after the version field. The result
 * is checked by plausible() before it is stored. out is written only when every step succeeds.
 */
#include "ApeHeader.h"

#include <cstring>

#include "../../ByteReader.h"

namespace qrn {

namespace {

// The layouts: 3.80 to 3.97 wrote one header, 3.98 a descriptor and a
// header. Encoders since keep writing 3990; anything up to four digits is
// read as the newer layout.
constexpr uint16_t kMinVersion = 3800;
constexpr uint16_t kDescriptorVersion = 3980;
constexpr uint16_t kMaxVersion = 9999;

// The smallest descriptor length accepted. A longer one is skipped by the seek to descriptorBytes.
constexpr size_t kDescriptorFields = 52;
constexpr size_t kHeaderFields = 24;
// The whole old header from "MAC " through finalFrameBlocks, so readApeHeader needs at least this
// many bytes before reading anything.
constexpr size_t kOldHeaderFields = 32;

// Flags of the old header.
constexpr uint16_t kFlag8Bit = 1;
constexpr uint16_t kFlagPeakLevel = 4;
constexpr uint16_t kFlag24Bit = 8;
constexpr uint16_t kFlagSeekElements = 16;
constexpr uint16_t kFlagNoWavHeader = 32;

// Frame lengths the old versions implied: 3.95 and later, 3.90 (and 3.80 at
// Extra High), and the rest.
constexpr uint32_t kBlocksPerFrame395 = 73728 * 4;
constexpr uint32_t kBlocksPerFrame390 = 73728;
constexpr uint32_t kBlocksPerFrameEarly = 9216;
constexpr uint16_t kExtraHigh = 4000;
// Up to 3.80 a byte per frame of seek bits follows the seek table.
constexpr uint16_t kLastSeekBitsVersion = 3800;

constexpr uint16_t kMaxChannels = 32;
constexpr uint32_t kMaxSampleRate = 1536000;

// blocksPerFrame may be zero only when there are no frames, and the last frame can never be longer
// than the others.
bool plausible(const ApeHeader& h) {
  bool bitsKnown = h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 24 || h.bitsPerSample == 32;
  return bitsKnown && h.channels >= 1 && h.channels <= kMaxChannels && h.sampleRate >= 1 &&
         h.sampleRate <= kMaxSampleRate && (h.totalFrames == 0 || h.blocksPerFrame > 0) &&
         h.finalFrameBlocks <= h.blocksPerFrame;
}

bool readDescriptorLayout(ByteReader r, ApeHeader& h) {
  r.skip(2);  // padding
  uint32_t descriptorBytes = r.le32();
  uint32_t headerBytes = r.le32();
  uint32_t seekTableBytes = r.le32();
  uint32_t wavHeaderBytes = r.le32();
  uint64_t frameLow = r.le32();
  uint64_t frameHigh = r.le32();
  // The header starts descriptorBytes after "MAC ", so a declared size past the data fails here.
  if (r.failed() || descriptorBytes < kDescriptorFields || headerBytes < kHeaderFields || !r.seek(descriptorBytes))
    return false;
  h.compression = r.le16();
  r.skip(2);  // format flags
  h.blocksPerFrame = r.le32();
  h.finalFrameBlocks = r.le32();
  h.totalFrames = r.le32();
  h.bitsPerSample = r.le16();
  h.channels = r.le16();
  h.sampleRate = r.le32();
  // Summed in 64 bits so that four 32-bit sizes cannot wrap. For example, 52 + 24 + 400 + 44 gives
  // 520.
  h.firstFrame = uint64_t(descriptorBytes) + headerBytes + seekTableBytes + wavHeaderBytes;
  h.frameBytes = frameHigh << 32 | frameLow;
  return !r.failed();
}

// Version 3940 gives 73728, as does version 3800 at Extra High; version 3800 at Normal gives 9216.
uint32_t oldBlocksPerFrame(uint16_t version, uint16_t compression) {
  if (version >= 3950) return kBlocksPerFrame395;
  if (version >= 3900 || compression == kExtraHigh) return kBlocksPerFrame390;
  return kBlocksPerFrameEarly;
}

bool readOldLayout(ByteReader r, ApeHeader& h) {
  h.compression = r.le16();
  uint16_t flags = r.le16();
  h.channels = r.le16();
  h.sampleRate = r.le32();
  uint32_t wavHeaderBytes = r.le32();
  r.skip(4);  // bytes after the audio
  h.totalFrames = r.le32();
  h.finalFrameBlocks = r.le32();
  if (flags & kFlagPeakLevel) r.skip(4);
  // Without the flag, the seek table holds one entry per frame.
  uint64_t seekElements = (flags & kFlagSeekElements) ? r.le32() : h.totalFrames;
  if (r.failed()) return false;
  h.bitsPerSample = (flags & kFlag8Bit) ? 8 : (flags & kFlag24Bit) ? 24 : 16;
  h.blocksPerFrame = oldBlocksPerFrame(h.version, h.compression);
  // For 100 elements, version 3800 gives 400 + 100 = 500 bytes and version 3900 gives 400.
  uint64_t seekBytes = seekElements * 4 + (h.version <= kLastSeekBitsVersion ? seekElements : 0);
  h.firstFrame = r.pos() + ((flags & kFlagNoWavHeader) ? 0 : wavHeaderBytes) + seekBytes;
  return true;
}

}  // namespace

uint64_t ApeHeader::totalBlocks() const {
  if (totalFrames == 0) return 0;
  // The multiply is done in 64 bits. For example, 10 frames of 73728 blocks with a final frame of
  // 1000 give 9 × 73728 + 1000 = 664552.
  return uint64_t(totalFrames - 1) * blocksPerFrame + finalFrameBlocks;
}

bool readApeHeader(const uint8_t* p, size_t n, ApeHeader& out) {
  ByteReader r(p, n);
  // The length is checked first, so memcmp never reads past n.
  if (n < kOldHeaderFields || std::memcmp(p, "MAC ", 4) != 0) return false;
  r.skip(4);
  ApeHeader h;
  h.version = r.le16();
  if (h.version < kMinVersion || h.version > kMaxVersion) return false;
  bool ok = h.version >= kDescriptorVersion ? readDescriptorLayout(r, h) : readOldLayout(r, h);
  if (!ok || !plausible(h)) return false;
  out = h;
  return true;
}

const char* apeCompressionName(uint16_t level) {
  switch (level) {
    case 1000: return "Fast";
    case 2000: return "Normal";
    case 3000: return "High";
    case 4000: return "Extra High";
    case 5000: return "Insane";
    default: return nullptr;
  }
}

}  // namespace qrn
