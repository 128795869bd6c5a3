#include "AacConfig.h"

namespace qrn {

namespace {

constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
// Configuration 7 is 7.1: eight channels.
constexpr uint32_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

}  // namespace

const char* aacObjectName(uint32_t objectType) {
  switch (objectType) {
    case 1: return "AAC Main";
    case 2: return "AAC LC";
    case 3: return "AAC SSR";
    case 4: return "AAC LTP";
    case 5: return "HE-AAC";
    case 29: return "HE-AACv2";
    default: return "AAC";
  }
}

uint32_t aacSampleRate(uint32_t index) { return index < 13 ? kRates[index] : 0; }

uint32_t aacChannels(uint32_t config) { return config < 8 ? kChannels[config] : 0; }

}  // namespace qrn
