#include "DifFrame.h"

#include <iterator>

namespace qrn {

namespace {

// Section types, the top three bits of a block's first byte.
enum Section : uint8_t { kHeader = 0, kSubcode = 1, kVaux = 2, kAudio = 3, kVideo = 4 };
constexpr Section kFirstBlocks[] = {kHeader, kSubcode, kSubcode, kVaux, kVaux, kVaux, kAudio, kVideo};
// The header block's fourth byte: DSF (625/50) on top, a zero, six ones.
constexpr uint8_t kDsf = 0x80;
constexpr uint8_t kHeaderOnes = 0x3F;
constexpr uint8_t kHeaderFixed = 0x7F;
constexpr uint8_t kAptMask = 0x07;

// Packs: the VAUX source and source control, the AAUX source.
constexpr uint8_t kVauxSource = 0x60;
constexpr uint8_t kVauxControl = 0x61;
constexpr uint8_t kAauxSource = 0x50;
// Where those packs sit: even sequences hold the VAUX packs in their third
// VAUX block, odd ones in their first; the AAUX source pack is in audio
// block 3 of even sequences and audio block 0 of odd ones.
constexpr size_t kVauxSourceEven = 5 * kDifBlockSize + 48;
constexpr size_t kVauxSourceOdd = kDifSequenceSize + 3 * kDifBlockSize + 3;
constexpr size_t kPackSize = 5;
constexpr size_t kAudioBlock0 = 6;
constexpr size_t kAudioBlockStride = 16;
constexpr size_t kAauxSourceEven = (kAudioBlock0 + 3 * kAudioBlockStride) * kDifBlockSize + 3;
constexpr size_t kAauxSourceOdd = kDifSequenceSize + kAudioBlock0 * kDifBlockSize + 3;

struct System {
  uint8_t dsf;
  uint8_t stype;  // VAUX source pack's signal type
  uint32_t width, height, rateNum, rateDen, frameBytes;
  bool wide;      // always 16:9
  const char* name;
};

constexpr System kSystems[] = {
    {0, 0x00, 720, 480, 30000, 1001, 120000, false, "NTSC"},
    {1, 0x00, 720, 576, 25, 1, 144000, false, "PAL"},
    {1, 0x01, 720, 576, 25, 1, 144000, false, "PAL"},
    {0, 0x04, 720, 480, 30000, 1001, 240000, false, "DVCPRO50 NTSC"},
    {1, 0x04, 720, 576, 25, 1, 288000, false, "DVCPRO50 PAL"},
    {0, 0x14, 1280, 1080, 30000, 1001, 480000, true, "DVCPRO HD 1080i"},
    {1, 0x14, 1440, 1080, 25, 1, 576000, true, "DVCPRO HD 1080i"},
    {0, 0x18, 960, 720, 60000, 1001, 240000, true, "DVCPRO HD 720p"},
    {1, 0x18, 960, 720, 50, 1, 288000, true, "DVCPRO HD 720p"},
};

constexpr uint32_t kAudioRates[] = {48000, 44100, 32000};
constexpr uint32_t kQuantBits[] = {16, 12, 20};
// Stereo pairs by the AAUX signal type: 2, 4 or 8 channels (1 is unused).
constexpr uint32_t kPairsByType[] = {1, 0, 2, 4};
// 12-bit audio at 32 kHz is the four-channel mode of 25 Mbps DV.
constexpr uint32_t kRate32k = 2;

// The pack of this type at one of the two places, or null.
const uint8_t* packAt(const uint8_t* p, size_t n, uint8_t type, size_t even, size_t odd) {
  for (size_t at : {even, odd})
    if (at + kPackSize <= n && p[at] == type) return p + at;
  return nullptr;
}

}  // namespace

bool isDifFrameStart(const uint8_t* p, size_t n) {
  if (n < std::size(kFirstBlocks) * kDifBlockSize) return false;
  for (size_t i = 0; i < std::size(kFirstBlocks); ++i) {
    const uint8_t* block = p + i * kDifBlockSize;
    // The section type, and sequence 0 of channel 0.
    if (block[0] >> 5 != kFirstBlocks[i] || (block[1] & 0xF8) != 0) return false;
  }
  return p[2] == 0 && (p[3] & kHeaderFixed) == kHeaderOnes;
}

bool readDvVideo(const uint8_t* p, size_t n, DvVideo& out) {
  if (n < kDifBlockSize) return false;
  uint8_t dsf = (p[3] & kDsf) ? 1 : 0;
  uint8_t apt = p[4] & kAptMask;
  // Without a source pack the frame is taken as 25 Mbps.
  const uint8_t* source = packAt(p, n, kVauxSource, kVauxSourceEven, kVauxSourceOdd);
  uint8_t stype = source ? source[3] & 0x1F : 0;
  for (const System& s : kSystems) {
    if (s.dsf != dsf || s.stype != stype) continue;
    const uint8_t* control =
        packAt(p, n, kVauxControl, kVauxSourceEven + kPackSize, kVauxSourceOdd + kPackSize);
    uint8_t display = control ? control[2] & 0x07 : 0;
    bool wide = s.wide || display == 2 || (apt == 0 && display == 7);
    out.width = s.width;
    out.height = s.height;
    out.rateNum = s.rateNum;
    out.rateDen = s.rateDen;
    out.frameBytes = s.frameBytes;
    out.darNum = wide ? 16 : 4;
    out.darDen = wide ? 9 : 3;
    out.system = s.name;
    return true;
  }
  return false;
}

bool readDvAudio(const uint8_t* p, size_t n, DvAudio& out) {
  const uint8_t* pack = packAt(p, n, kAauxSource, kAauxSourceEven, kAauxSourceOdd);
  if (!pack) return false;
  uint32_t rate = pack[4] >> 3 & 0x07;
  uint32_t type = pack[3] & 0x1F;
  uint32_t quant = pack[4] & 0x07;
  if (rate >= std::size(kAudioRates) || type >= std::size(kPairsByType) || quant >= std::size(kQuantBits) ||
      kPairsByType[type] == 0)
    return false;
  out.sampleRate = kAudioRates[rate];
  out.bits = kQuantBits[quant];
  out.pairs = kPairsByType[type];
  if (out.pairs == 1 && quant != 0 && rate == kRate32k) out.pairs = 2;
  return true;
}

}  // namespace qrn
