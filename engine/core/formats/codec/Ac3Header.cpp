#include "Ac3Header.h"

namespace qrn {

namespace {

constexpr uint16_t kSyncWord = 0x0B77;
constexpr uint32_t kRates[3] = {48000, 44100, 32000};
// E-AC-3 fscod 3: the reduced rates, by fscod2.
constexpr uint32_t kReducedRates[3] = {24000, 22050, 16000};
// kbit/s by frmsizecod / 2.
constexpr uint16_t kBitRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                    192, 224, 256, 320, 384, 448, 512, 576, 640};
// Full-bandwidth channels by acmod.
constexpr uint8_t kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
constexpr uint32_t kBlocks[4] = {1, 2, 3, 6};
constexpr uint32_t kSamplesPerBlock = 256;
constexpr uint32_t kAc3Samples = 1536;
// bsid up to 8 is AC-3; 9 and 10 its half- and quarter-rate variants; 11
// to 16 E-AC-3.
constexpr uint32_t kMaxAc3Bsid = 10;
constexpr uint32_t kNormalAc3Bsid = 8;
constexpr uint32_t kMaxEac3Bsid = 16;
constexpr uint32_t kStreamTypeDependent = 1;
constexpr uint32_t kStreamTypeReserved = 3;

bool readAc3(const uint8_t* p, uint32_t bsid, AudioFrame& out) {
  uint32_t fscod = p[4] >> 6, frmsizecod = p[4] & 0x3F;
  if (fscod == 3 || frmsizecod >= 2 * 19) return false;
  uint32_t kbps = kBitRates[frmsizecod / 2];
  // Frame size in 16-bit words: kbit/s * 1536 samples / rate / 16 bits; at
  // 44.1 kHz the odd codes carry one word of padding.
  uint32_t words = kbps * 1000 * kAc3Samples / kRates[fscod] / 16;
  if (fscod == 1) words += frmsizecod & 1;
  // The bit stream information after bsid and bsmod: acmod, then the mix
  // levels that some modes carry, then lfeon.
  uint32_t bits = uint32_t(p[6]) << 8 | p[7];
  uint32_t acmod = bits >> 13;
  int used = 3;
  if ((acmod & 1) && acmod != 1) used += 2;  // centre mix level
  if (acmod & 4) used += 2;                  // surround mix level
  if (acmod == 2) used += 2;                 // Dolby Surround mode
  uint32_t lfe = bits >> (15 - used) & 1;
  uint32_t shift = bsid > kNormalAc3Bsid ? bsid - kNormalAc3Bsid : 0;
  out.size = words * 2;
  out.samples = kAc3Samples;
  out.sampleRate = kRates[fscod] >> shift;
  out.channels = ac3Channels(acmod, lfe);
  out.bitRate = uint64_t(kbps) * 1000 >> shift;
  out.family = kFamilyAc3;
  out.codec = "AC-3";
  return true;
}

bool readEac3(const uint8_t* p, AudioFrame& out) {
  uint32_t strmtyp = p[2] >> 6, substreamid = p[2] >> 3 & 7;
  uint32_t frmsiz = uint32_t(p[2] & 7) << 8 | p[3];
  if (strmtyp == kStreamTypeReserved) return false;
  uint32_t fscod = p[4] >> 6, blocks = 6, rate;
  if (fscod == 3) {
    uint32_t fscod2 = p[4] >> 4 & 3;
    if (fscod2 == 3) return false;
    rate = kReducedRates[fscod2];
  } else {
    blocks = kBlocks[p[4] >> 4 & 3];
    rate = kRates[fscod];
  }
  uint32_t acmod = p[4] >> 1 & 7, lfe = p[4] & 1;
  out.size = (frmsiz + 1) * 2;
  // Only the first independent substream's frames make the time.
  bool timed = strmtyp != kStreamTypeDependent && substreamid == 0;
  out.samples = timed ? blocks * kSamplesPerBlock : 0;
  out.sampleRate = rate;
  out.channels = ac3Channels(acmod, lfe);
  out.bitRate = uint64_t(out.size) * 8 * rate / (blocks * kSamplesPerBlock);
  out.family = kFamilyEac3;
  out.codec = "E-AC-3";
  // The smallest frame holds at least its own header.
  return out.size >= kAc3HeaderBytes;
}

}  // namespace

bool readAc3Frame(const uint8_t* p, size_t avail, AudioFrame& out) {
  if (avail < kAc3HeaderBytes || (uint32_t(p[0]) << 8 | p[1]) != kSyncWord) return false;
  uint32_t bsid = p[5] >> 3;
  AudioFrame f;
  bool ok = bsid <= kMaxAc3Bsid ? readAc3(p, bsid, f) : bsid <= kMaxEac3Bsid && readEac3(p, f);
  if (ok) out = f;
  return ok;
}

uint32_t ac3Channels(uint32_t acmod, uint32_t lfe) { return kChannels[acmod & 7] + (lfe & 1); }

}  // namespace qrn
