#include "EsProbe.h"

#include "../../ByteReader.h"
#include "../codec/AacConfig.h"
#include "../codec/MpegAudioHeader.h"
#include "../codec/H264Sps.h"
#include "../codec/HevcSps.h"
#include "../codec/MpegVideoSequence.h"

namespace qrn {

namespace {

constexpr const char* kLayer2Name = "MPEG-1 Audio Layer II";
constexpr const char* kMpeg2Layer2Name = "MPEG-2 Audio Layer II";
constexpr uint32_t kAc3FrameSamples = 1536;
constexpr uint32_t kAacFrameSamples = 1024;

constexpr uint32_t kAc3Rates[3] = {48000, 44100, 32000};
constexpr uint16_t kAc3BitRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                       192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr uint8_t kAc3Channels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
constexpr uint32_t kMaxAc3Bsid = 10;
constexpr uint32_t kMaxEac3Bsid = 16;
constexpr uint32_t kAc3BlockSamples = 256;
constexpr uint32_t kEac3Blocks[4] = {1, 2, 3, 6};

const char* mpegAudioName(const MpegAudioHeader& h) {
  static const char* const kNames[2][3] = {
      {"MPEG-1 Audio Layer I", kLayer2Name, "MPEG-1 Audio Layer III"},
      {"MPEG-2 Audio Layer I", kMpeg2Layer2Name, "MPEG-2 Audio Layer III"}};
  return kNames[h.version == 10 ? 0 : 1][h.layer - 1];
}

uint32_t probeMpegAudio(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "MPEG Audio";
  MpegAudioHeader h;
  if (findMpegAudioFrame(data, size, 0, h) == size) return 0;
  out.codec = mpegAudioName(h);
  out.sampleRate = h.sampleRate;
  out.channels = h.channels;
  out.bitRate = h.bitRate;
  return h.samplesPerFrame;
}

// A/52 syncinfo and the start of the bit stream information; bit stream ids
// above 10 are E-AC-3 (Annex E), whose frame header is laid out differently.
// A stream declared E-AC-3 keeps the name whatever its first frames are.
uint32_t probeDolby(const uint8_t* data, size_t size, bool declaredEac3, StreamInfo& out) {
  out.codec = declaredEac3 ? "E-AC-3" : "AC-3";
  for (size_t i = 0; size >= 8 && i < size - 7; ++i) {
    if (data[i] != 0x0B || data[i + 1] != 0x77) continue;
    uint32_t bsid = data[i + 5] >> 3;
    if (bsid > kMaxEac3Bsid) continue;
    if (bsid > kMaxAc3Bsid) {
      uint32_t words = (uint32_t(data[i + 2] & 7) << 8 | data[i + 3]) + 1;
      uint32_t fscod = data[i + 4] >> 6, code2 = data[i + 4] >> 4 & 3;
      if (fscod == 3 && code2 == 3) continue;
      uint32_t rate = fscod == 3 ? kAc3Rates[code2] / 2 : kAc3Rates[fscod];
      uint32_t blocks = fscod == 3 ? 6 : kEac3Blocks[code2];
      uint32_t acmod = data[i + 4] >> 1 & 7;
      out.codec = "E-AC-3";
      out.sampleRate = rate;
      out.channels = kAc3Channels[acmod] + (data[i + 4] & 1u);
      out.bitRate = uint64_t(words) * 16 * rate / (blocks * kAc3BlockSamples);
      return blocks * kAc3BlockSamples;
    }
    uint32_t fscod = data[i + 4] >> 6, frmsizecod = data[i + 4] & 0x3F;
    if (fscod == 3 || frmsizecod / 2 >= 19) continue;
    uint32_t bits = uint32_t(data[i + 6]) << 8 | data[i + 7];
    uint32_t acmod = bits >> 13;
    int pos = 3;  // bits of `bits` consumed so far
    if ((acmod & 1) && acmod != 1) pos += 2;  // centre mix level
    if (acmod & 4) pos += 2;                  // surround mix level
    if (acmod == 2) pos += 2;                 // Dolby Surround mode
    uint32_t lfe = bits >> (15 - pos) & 1;
    out.sampleRate = kAc3Rates[fscod];
    out.channels = kAc3Channels[acmod] + lfe;
    out.bitRate = uint64_t(kAc3BitRates[frmsizecod / 2]) * 1000;
    return kAc3FrameSamples;
  }
  return kAc3FrameSamples;
}

// ADTS header: 12-bit sync, then profile, rate index and channel layout.
uint32_t probeAdts(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "AAC";
  for (size_t i = 0; size >= 4 && i < size - 4; ++i) {
    if (data[i] != 0xFF || (data[i + 1] & 0xF6) != 0xF0) continue;
    // The ADTS profile is the audio object type minus one.
    uint32_t objectType = (data[i + 2] >> 6) + 1u, rate = aacSampleRate(data[i + 2] >> 2 & 15);
    if (rate == 0) continue;
    out.codec = aacObjectName(objectType);
    out.sampleRate = rate;
    out.channels = aacChannels((data[i + 2] & 1) << 2 | data[i + 3] >> 6);
    return kAacFrameSamples;
  }
  return kAacFrameSamples;
}

void probeMpegVideo(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "MPEG Video";
  VideoSequence seq;
  if (!findVideoSequence(data, size, seq)) return;
  out.codec = seq.mpeg2 ? "MPEG-2 Video" : "MPEG-1 Video";
  out.width = seq.width;
  out.height = seq.height;
  out.frameRate = seq.frameRate;
  out.darNum = seq.darNum;
  out.darDen = seq.darDen;
  out.bitRate = seq.bitRate;
}

void probeH264(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "H.264";
  H264Sps sps;
  if (!findH264Sps(data, size, sps)) return;
  out.width = sps.width;
  out.height = sps.height;
  out.frameRate = sps.frameRate;
  if (sps.sarNum && sps.sarDen && out.width && out.height) {
    out.darNum = out.width * sps.sarNum;
    out.darDen = out.height * sps.sarDen;
    reduceRatio(out.darNum, out.darDen);
  }
}

void probeHevc(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "HEVC";
  HevcSps sps;
  if (!findHevcSps(data, size, sps)) return;
  out.width = sps.width;
  out.height = sps.height;
}

}  // namespace

uint32_t probeElementaryStream(EsCodec codec, const uint8_t* data, size_t size, StreamInfo& out) {
  switch (codec) {
    case EsCodec::MpegVideo: out.kind = StreamKind::Video; probeMpegVideo(data, size, out); return 0;
    case EsCodec::H264: out.kind = StreamKind::Video; probeH264(data, size, out); return 0;
    case EsCodec::Hevc: out.kind = StreamKind::Video; probeHevc(data, size, out); return 0;
    case EsCodec::MpegAudio: out.kind = StreamKind::Audio; return probeMpegAudio(data, size, out);
    case EsCodec::Aac: out.kind = StreamKind::Audio; return probeAdts(data, size, out);
    case EsCodec::Ac3: out.kind = StreamKind::Audio; return probeDolby(data, size, false, out);
    case EsCodec::Eac3: out.kind = StreamKind::Audio; return probeDolby(data, size, true, out);
    case EsCodec::Lpcm: out.kind = StreamKind::Audio; out.codec = "LPCM"; return 0;
    case EsCodec::Unknown: break;
  }
  return 0;
}

bool isVideoCodec(EsCodec codec) {
  return codec == EsCodec::MpegVideo || codec == EsCodec::H264 || codec == EsCodec::Hevc;
}

bool isMpegLayer2(const StreamInfo& s) { return s.codec == kLayer2Name || s.codec == kMpeg2Layer2Name; }

}  // namespace qrn
