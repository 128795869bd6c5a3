#include "StreamStart.h"

#include "../codec/AdtsHeader.h"
#include "../codec/MpegAudioHeader.h"
#include "../codec/H264Sps.h"
#include "../codec/StartCodes.h"
#include "../codec/MpegVideoSequence.h"

namespace qrn {

namespace {

constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kH264Sps = 7;
constexpr uint8_t kH264Pps = 8;
constexpr uint8_t kHevcVps = 32;
constexpr uint8_t kHevcSps = 33;
// H.264 profiles an SPS may name; a byte outside these is not an SPS.
constexpr uint8_t kH264Profiles[] = {66, 77, 88, 100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};

bool knownProfile(uint8_t p) {
  for (uint8_t q : kH264Profiles)
    if (p == q) return true;
  return false;
}

// The next start code prefix after `at` lies within the lookahead and opens
// a PPS: an SPS is short and followed by its PPS, which MPEG-2 slices that
// happen to carry the same byte are not.
bool followedByPps(const uint8_t* data, size_t size, size_t at) {
  size_t next = findStartPrefix(data, size, at + 4);
  return next < size && next - at <= kStartLookahead && size - next > 3 && (data[next + 3] & 0x9F) == kH264Pps &&
         (data[next + 3] & 0x60) != 0;
}

enum class Verdict { No, Yes, Wait };

Verdict isHeader(const uint8_t* data, size_t size, size_t at, EsCodec codec, bool sniff, bool final, EsCodec& found) {
  size_t left = size - at;
  uint8_t b = data[at + 3];
  bool nearEnd = left < kStartLookahead && !final;
  if ((sniff || codec == EsCodec::MpegVideo) && b == kSequenceHeader) {
    VideoSequence seq;
    if (nearEnd) return Verdict::Wait;
    if (!findVideoSequence(data + at, left, seq)) return Verdict::No;
    found = EsCodec::MpegVideo;
    return Verdict::Yes;
  }
  bool hevcSet = b == kHevcVps << 1 || b == kHevcSps << 1;
  if ((sniff || codec == EsCodec::Hevc) && hevcSet && left > 4 && data[at + 4] == 1) {
    // HEVC NAL header: type in bits 1-6, layer 0, temporal id 1. MPEG-2
    // slices never follow their code with 01 (quantiser scale 0 is barred).
    found = EsCodec::Hevc;
    return Verdict::Yes;
  }
  if (sniff || codec == EsCodec::H264) {
    if ((b & 0x80) || (b & 0x1F) != kH264Sps) return Verdict::No;
    if (!sniff) {
      found = EsCodec::H264;
      return Verdict::Yes;
    }
    // SPS NAL units have a non-zero reference indication.
    if ((b & 0x60) == 0) return Verdict::No;
    if (nearEnd) return Verdict::Wait;
    H264Sps sps;
    if (left < 5 || !knownProfile(data[at + 4]) || !followedByPps(data, size, at) ||
        !findH264Sps(data + at, left, sps) || sps.width == 0)
      return Verdict::No;
    found = EsCodec::H264;
    return Verdict::Yes;
  }
  return Verdict::No;
}

}  // namespace

VideoStart findVideoStart(const uint8_t* data, size_t size, EsCodec codec, bool sniff, bool final) {
  size_t at = findStartPrefix(data, size, 0);
  for (; at < size; at = findStartPrefix(data, size, at + 1)) {
    if (size - at < 4) break;
    EsCodec found = codec;
    Verdict v = isHeader(data, size, at, codec, sniff, final, found);
    if (v == Verdict::Yes) return VideoStart{at, at, found};
    if (v == Verdict::Wait) return VideoStart{size, at, codec};
  }
  // A start code may be cut by the end of the data.
  size_t keep = size > 3 ? size - 3 : 0;
  return VideoStart{size, at < keep ? at : keep, codec};
}

EsCodec sniffAudioCodec(const uint8_t* data, size_t size) {
  MpegAudioHeader mpeg;
  size_t mpegAt = findMpegAudioFrame(data, size, 0, mpeg);
  // ADTS: a frame followed by the next one where the data reaches it.
  AudioFrame adts;
  if (findAudioFrame(data, mpegAt, 0, {readAdtsFrame, kAdtsHeaderBytes}, adts, 1, true) < mpegAt)
    return EsCodec::Aac;
  return mpegAt < size ? EsCodec::MpegAudio : EsCodec::Unknown;
}

}  // namespace qrn
