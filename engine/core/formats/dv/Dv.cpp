// Raw DV: a file of DIF frames. The first frame's header block and VAUX
// packs give the system (PAL or NTSC, 25, 50 or 100 Mbps) and so the frame
// size and rate, its AAUX source pack the audio; the length follows from
// the file size.
#include <vector>

#include "../Formats.h"
#include "DifFrame.h"

namespace qrn {

namespace {

constexpr size_t kPcmChannelsPerPair = 2;

StreamInfo videoStream(const DvVideo& v, double duration) {
  StreamInfo s;
  s.kind = StreamKind::Video;
  s.codec = "DV";
  s.profile = v.system;
  s.width = v.width;
  s.height = v.height;
  s.frameRate = double(v.rateNum) / v.rateDen;
  s.darNum = v.darNum;
  s.darDen = v.darDen;
  s.duration = duration;
  return s;
}

StreamInfo audioStream(const DvAudio& a, double duration) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "PCM";
  s.sampleRate = a.sampleRate;
  s.channels = kPcmChannelsPerPair;
  s.bitDepth = a.bits;
  s.bitRate = uint64_t(a.sampleRate) * kPcmChannelsPerPair * a.bits;
  s.duration = duration;
  return s;
}

}  // namespace

bool dvSignature(const uint8_t* head, size_t n) { return isDifFrameStart(head, n); }

bool parseDv(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!dvSignature(probe.data(), probe.size())) return false;
  std::vector<uint8_t> frame = src.read(0, kDifPackWindow);
  info.container = "DV";
  DvVideo v;
  if (!readDvVideo(frame.data(), frame.size(), v)) return true;
  uint64_t frames = src.size() / v.frameBytes;
  info.truncated = src.size() % v.frameBytes != 0;
  double duration = frames ? double(frames) * v.rateDen / v.rateNum : -1;
  info.duration = duration;
  info.streams.push_back(videoStream(v, duration));
  DvAudio a;
  if (readDvAudio(frame.data(), frame.size(), a))
    for (uint32_t i = 0; i < a.pairs; ++i) info.streams.push_back(audioStream(a, duration));
  return true;
}

}  // namespace qrn
