#include "DsdRate.h"

namespace qrn {

namespace {

constexpr uint32_t kBaseRates[] = {44100, 48000};
constexpr uint32_t kMultiples[] = {64, 128, 256, 512, 1024};

}  // namespace

std::string dsdRateName(uint32_t rate) {
  for (uint32_t base : kBaseRates)
    for (uint32_t multiple : kMultiples)
      if (rate == base * multiple) return "DSD" + std::to_string(multiple);
  return "";
}

void setDsdRate(StreamInfo& s, uint32_t rate) {
  s.sampleRate = rate;
  s.profile = dsdRateName(rate);
  s.bitDepth = 1;
}

StreamInfo dsdStream(const std::string& codec, uint32_t rate, uint32_t channels) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = codec;
  setDsdRate(s, rate);
  s.channels = channels;
  s.bitRate = uint64_t(rate) * channels;
  return s;
}

}  // namespace qrn
