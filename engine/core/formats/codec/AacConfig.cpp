#include "AacConfig.h"

namespace qrn {

namespace {

constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
// Configuration 7 is 7.1: eight channels.
constexpr uint32_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

constexpr uint32_t kObjectEscape = 31;
constexpr uint32_t kRateEscape = 15;
constexpr uint32_t kSbr = 5, kPs = 29, kErBsac = 22;
// Object types from 17 on are the error-resilient ones.
constexpr uint32_t kFirstResilient = 17;
// Sync words of the backward-compatible extensions at the config's end.
constexpr uint32_t kSbrSync = 0x2B7, kPsSync = 0x548;
// Bits the extensions need to be looked for: the SBR and the PS sync.
constexpr size_t kSbrSyncBits = 16, kPsSyncBits = 12;

// Object type 31 escapes to 32 plus six more bits.
uint32_t objectType(BitReader& b) {
  uint32_t type = b.bits(5);
  return type == kObjectEscape ? 32 + b.bits(6) : type;
}

// Index 15 escapes to the rate itself in 24 bits; 0 for a reserved index.
uint32_t samplingRate(BitReader& b) {
  uint32_t index = b.bits(4);
  return index == kRateEscape ? b.bits(24) : aacSampleRate(index);
}

// The object types whose config starts with GASpecificConfig.
bool generalAudio(uint32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 17: case 19: case 20: case 21: case 22: case 23:
      return true;
    default:
      return false;
  }
}

// Channels of a program config element: one per single channel element,
// two per channel pair, one per LFE. The comment field ends it after a byte
// alignment counted from the config's first bit.
uint32_t programConfigChannels(BitReader& b, size_t configStart) {
  b.skip(4 + 2 + 4);  // element tag, object type, rate index
  uint32_t front = b.bits(4), side = b.bits(4), back = b.bits(4);
  uint32_t lfe = b.bits(2), assoc = b.bits(3), coupling = b.bits(4);
  if (b.bit()) b.skip(4);  // mono mixdown
  if (b.bit()) b.skip(4);  // stereo mixdown
  if (b.bit()) b.skip(3);  // matrix mixdown
  uint32_t channels = lfe;
  for (uint32_t i = 0; i < front + side + back && !b.bad; ++i) {
    channels += b.bit() ? 2 : 1;
    b.skip(4);
  }
  b.skip(4 * (lfe + assoc) + 5 * coupling);
  b.skip((8 - (b.position() - configStart) % 8) % 8);
  b.skip(8 * size_t(b.bits(8)));
  return b.bad ? 0 : channels;
}

// GASpecificConfig: steps over it; channels from a program config element
// where the channel configuration is 0.
void readGeneralAudio(BitReader& b, const AacConfig& c, uint32_t channelConfig, size_t configStart,
                      uint32_t& channels) {
  b.skip(1);                // frame length flag
  if (b.bit()) b.skip(14);  // core coder delay
  bool extension = b.bit();
  if (channelConfig == 0) channels = programConfigChannels(b, configStart);
  if (c.objectType == 6 || c.objectType == 20) b.skip(3);  // layer number
  if (!extension) return;
  if (c.objectType == kErBsac) b.skip(5 + 11);  // sub-frames, layer length
  if (c.objectType == 17 || c.objectType == 19 || c.objectType == 20 || c.objectType == 23) b.skip(3);
  b.skip(1);  // third extension flag
}

// The sync extensions after the core config: SBR (and PS within it)
// signalled so that decoders that do not know them can skip them.
void readSyncExtension(BitReader& b, AacConfig& c) {
  if (b.bitsLeft() < kSbrSyncBits || b.bits(11) != kSbrSync) return;
  uint32_t extension = objectType(b);
  if (extension != kSbr && extension != kErBsac) return;
  c.sbr = b.bit();
  if (c.sbr) {
    uint32_t rate = samplingRate(b);
    if (!b.bad && rate) c.sampleRate = rate;
  }
  if (extension == kErBsac) return;
  if (c.sbr && b.bitsLeft() >= kPsSyncBits && b.bits(11) == kPsSync) c.ps = b.bit();
}

}  // namespace

const char* aacObjectName(uint32_t objectType) {
  switch (objectType) {
    case 1: return "AAC Main";
    case 2: return "AAC LC";
    case 3: return "AAC SSR";
    case 4: return "AAC LTP";
    case 5: return "HE-AAC";
    case 23: return "AAC LD";
    case 29: return "HE-AACv2";
    case 39: return "AAC ELD";
    default: return "AAC";
  }
}

uint32_t aacSampleRate(uint32_t index) { return index < 13 ? kRates[index] : 0; }

uint32_t aacChannels(uint32_t config) { return config < 8 ? kChannels[config] : 0; }

const char* aacConfigName(const AacConfig& c) {
  if (c.ps) return aacObjectName(kPs);
  if (c.sbr) return aacObjectName(kSbr);
  return aacObjectName(c.objectType);
}

bool readAacConfig(BitReader& b, AacConfig& out) {
  size_t start = b.position();
  AacConfig c;
  c.objectType = objectType(b);
  c.coreRate = samplingRate(b);
  uint32_t channelConfig = b.bits(4);
  uint32_t channels = aacChannels(channelConfig);
  c.sampleRate = c.coreRate;
  // Explicit hierarchical signalling: the output rate, then the core type.
  bool explicitSbr = c.objectType == kSbr || c.objectType == kPs;
  if (explicitSbr) {
    c.sbr = true;
    c.ps = c.objectType == kPs;
    c.sampleRate = samplingRate(b);
    c.objectType = objectType(b);
    if (c.objectType == kErBsac) b.skip(4);  // extension channel configuration
  }
  // Type 0 is no audio object; a core type after the SBR rate is taken as it
  // comes.
  if (b.bad || c.coreRate == 0 || c.sampleRate == 0 || (!explicitSbr && c.objectType == 0)) return false;
  if (generalAudio(c.objectType)) {
    readGeneralAudio(b, c, channelConfig, start, channels);
    // Error-resilient types give their error protection next; a protection
    // config (2 or 3) is not followed to the sync extension.
    bool protection = c.objectType >= kFirstResilient && b.bits(2) >= 2;
    // A damaged tail leaves the core fields as they are.
    if (!explicitSbr && !protection && !b.bad) readSyncExtension(b, c);
  }
  c.channels = channels;
  // Parametric stereo makes two channels out of one.
  if (c.ps && c.channels == 1) c.channels = 2;
  out = c;
  return true;
}

void describeAacStream(const AacConfig& c, StreamInfo& s) {
  s.codec = aacConfigName(c);
  bool implicitSbr = !c.sbr && s.sampleRate && s.sampleRate / 2 == c.sampleRate && s.sampleRate % 2 == 0;
  if (!implicitSbr) s.sampleRate = c.sampleRate;
  if (c.channels) s.channels = c.channels;
}

bool decodeAacConfig(const uint8_t* p, size_t size, AacConfig& out) {
  BitReader b(p, size);
  return readAacConfig(b, out);
}

}  // namespace qrn
