#include "SampleEntry.h"

#include <cstring>

#include "../codec/AacConfig.h"
#include "../codec/Ac3Header.h"
#include "../codec/AvcConfig.h"
#include "../codec/FlacStreamInfo.h"
#include "../common/VideoCodes.h"
#include "../riff/WaveFormat.h"
#include "Box.h"

namespace qrn {

namespace {

constexpr size_t kEntryCommon = 8;        // reserved, data reference index
constexpr size_t kVisualFields = 70;      // after the common part
constexpr size_t kSoundExtraV1 = 16;
constexpr size_t kSoundExtraV2 = 36;
// Descriptor lengths use up to four 7-bit groups.
constexpr int kMaxDescriptorLengthBytes = 4;
constexpr uint8_t kEsDescriptor = 0x03;
constexpr uint8_t kDecoderConfig = 0x04;
constexpr uint8_t kDecoderSpecific = 0x05;
// The first two characters of a sound entry that carries a WAVE format tag.
constexpr uint32_t kWaveTagPrefix = 'm' << 8 | 's';
// STREAMINFO's block and frame size limits, before its packed fields.
constexpr size_t kFlacSizeLimits = 10;
// ALAC codes up to eight channels of up to 32 bits; beyond is a damaged cookie.
constexpr uint8_t kMaxAlacChannels = 8;
constexpr uint8_t kMaxAlacDepth = 32;
// Nesting of wave/esds boxes inside a sound entry.
constexpr int kMaxDepth = 4;

struct CodecName {
  uint32_t type;
  const char* name;
};

// Audio and text entries; video entries are named by the table every
// container shares (common/VideoCodes.h).
constexpr CodecName kCodecs[] = {
    {boxType("mp4a"), "AAC"},  {boxType(".mp3"), "MPEG-1 Audio Layer III"},
    {boxType("ac-3"), "AC-3"},  {boxType("ec-3"), "E-AC-3"}, {boxType("Opus"), "Opus"},
    {boxType("fLaC"), "FLAC"},  {boxType("alac"), "ALAC"}, {boxType("sowt"), "PCM"},
    {boxType("twos"), "PCM"},   {boxType("lpcm"), "PCM"},  {boxType("in24"), "PCM"},
    {boxType("in32"), "PCM"},   {boxType("fl32"), "PCM float"}, {boxType("raw "), "PCM"},
    {boxType("tx3g"), "Timed Text"}, {boxType("text"), "Timed Text"}, {boxType("wvtt"), "WebVTT"},
};

bool readDescriptor(ByteReader& r, uint8_t& tag, ByteReader& body) {
  tag = r.u8();
  uint32_t length = 0;
  for (int i = 0; i < kMaxDescriptorLengthBytes; ++i) {
    uint8_t b = r.u8();
    length = length << 7 | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  if (r.failed()) return false;
  body = r.sub(length);
  return true;
}

// MPEG-4 elementary stream descriptor: the object type names the codec;
// for AAC the AudioSpecificConfig names the profile and the channel layout.
void readEsds(ByteReader r, SampleEntry& out) {
  r.skip(kFullBoxHeader);
  uint8_t tag;
  ByteReader es;
  if (!readDescriptor(r, tag, es) || tag != kEsDescriptor) return;
  es.skip(2);
  uint8_t flags = es.u8();
  if (flags & 0x80) es.skip(2);         // depends-on ES id
  if (flags & 0x40) es.skip(es.u8());   // URL
  if (flags & 0x20) es.skip(2);         // OCR ES id
  ByteReader config;
  if (!readDescriptor(es, tag, config) || tag != kDecoderConfig) return;
  uint8_t objectType = config.u8();
  config.skip(1 + 3 + 4);
  uint32_t avg = config.be32();
  if (!config.failed()) out.bitRate = avg;
  switch (objectType) {
    case 0x20: out.codec = "MPEG-4 Visual"; break;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: out.codec = "MPEG-2 Video"; break;
    case 0x6A: out.codec = "MPEG-1 Video"; break;
    case 0x69: out.codec = "MPEG-2 Audio Layer III"; break;
    case 0x6B: out.codec = "MPEG-1 Audio Layer III"; break;
    case 0xA5: out.codec = "AC-3"; break;
    default: break;
  }
  if (objectType != 0x40 && objectType != 0x66 && objectType != 0x67 && objectType != 0x68) return;
  out.codec = "AAC";
  ByteReader specific;
  if (!readDescriptor(config, tag, specific) || tag != kDecoderSpecific) return;
  AacConfig aac;
  if (!decodeAacConfig(specific.here(), specific.remaining(), aac)) return;
  StreamInfo s;
  s.sampleRate = out.sampleRate;
  s.channels = out.channels;
  describeAacStream(aac, s);
  out.codec = s.codec;
  out.sampleRate = s.sampleRate;
  out.channels = s.channels;
}

// The pixel shape the first SPS states, where no pasp box (which comes
// after the configuration) states one.
void readAvcShape(ByteReader r, SampleEntry& out) {
  H264Sps sps;
  if (readAvcConfig(r.here(), r.remaining(), sps) && sps.sarNum && sps.sarDen)
    out.parH = sps.sarNum, out.parV = sps.sarDen;
}

// dfLa: FLAC's metadata blocks, STREAMINFO first; its rate is the truth
// where the entry's 16-bit rate field cannot hold it (above 65535 Hz).
void readFlacConfig(ByteReader r, SampleEntry& out) {
  r.skip(kFullBoxHeader);
  uint32_t header = r.be32();
  // Block and frame size limits before the packed fields.
  r.skip(kFlacSizeLimits);
  uint64_t bits = r.be64();
  if (r.failed() || (header >> 24 & 0x7F) != kFlacStreamInfo) return;
  StreamInfo s;
  unpackFlacStreamInfo(bits, s);
  if (s.sampleRate == 0) return;
  out.sampleRate = s.sampleRate;
  out.channels = s.channels;
  out.bitDepth = s.bitDepth;
}

// dac3: fscod, bsid, bsmod, then acmod and lfeon.
void readAc3Config(ByteReader r, SampleEntry& out) {
  uint32_t bits = r.be24();
  if (!r.failed()) out.channels = ac3Channels(bits >> 11 & 7, bits >> 10 & 1);
}

// dec3: data rate and the count of independent substreams, then the first
// substream's fscod, bsid, reserved bit, asvc, bsmod, acmod and lfeon.
void readEac3Config(ByteReader r, SampleEntry& out) {
  r.skip(2);
  uint32_t bits = r.be24();
  if (!r.failed()) out.channels = ac3Channels(bits >> 9 & 7, bits >> 8 & 1);
}

// The ALAC magic cookie (after the version and flags): frame length,
// compatible version, bit depth, three tuning bytes, channels, the longest
// run and frame, the average bit rate, the sample rate.
void readAlacConfig(ByteReader r, SampleEntry& out) {
  r.skip(kFullBoxHeader + 5);
  uint8_t depth = r.u8();
  r.skip(3);
  uint8_t channels = r.u8();
  r.skip(10);
  uint32_t rate = r.be32();
  if (r.failed() || rate == 0 || channels == 0 || channels > kMaxAlacChannels || depth == 0 || depth > kMaxAlacDepth)
    return;
  out.bitDepth = depth;
  out.channels = channels;
  out.sampleRate = rate;
}

// dOps: version, then the output channel count. Opus always decodes at 48
// kHz, whatever input rate the box records.
void readOpusConfig(ByteReader r, SampleEntry& out) {
  r.skip(1);
  uint8_t channels = r.u8();
  if (!r.failed() && channels) out.channels = channels;
}

void readChildren(ByteReader r, SampleEntry& out, int depth) {
  Box box;
  while (depth < kMaxDepth && nextBox(r, box)) {
    switch (box.type) {
      case boxType("esds"): readEsds(box.body, out); break;
      case boxType("dfLa"): readFlacConfig(box.body, out); break;
      case boxType("dac3"): readAc3Config(box.body, out); break;
      case boxType("dec3"): readEac3Config(box.body, out); break;
      case boxType("alac"): readAlacConfig(box.body, out); break;
      case boxType("dOps"): readOpusConfig(box.body, out); break;
      case boxType("wave"): readChildren(box.body, out, depth + 1); break;
      case boxType("avcC"): readAvcShape(box.body, out); break;
      case boxType("pasp"): {
        ByteReader p = box.body;
        uint32_t h = p.be32(), v = p.be32();
        if (!p.failed()) out.parH = h, out.parV = v;
        break;
      }
      default: break;
    }
  }
}

}  // namespace

bool readFirstSampleEntry(ByteReader stsd, uint32_t handler, SampleEntry& out) {
  stsd.skip(kFullBoxHeader);
  uint32_t count = stsd.be32();
  Box entry;
  if (stsd.failed() || count == 0 || !nextBox(stsd, entry)) return false;
  out.codec = boxTypeText(entry.type);
  for (const auto& c : kCodecs)
    if (c.type == entry.type) out.codec = c.name;
  VideoCodeName video = videoCodeName(out.codec);
  if (video.codec) {
    out.codec = video.codec;
    out.profile = video.profile;
  }
  // QuickTime names sound by a WAVE format tag after "ms" (ms\0\x02 for MS ADPCM).
  if (entry.type >> 16 == kWaveTagPrefix)
    if (const char* named = waveCodecName(static_cast<uint16_t>(entry.type))) out.codec = named;
  ByteReader r = entry.body;
  r.skip(kEntryCommon);
  if (handler == boxType("vide")) {
    ByteReader v = r;
    v.skip(16);
    out.width = v.be16();
    out.height = v.be16();
    if (!r.skip(kVisualFields)) return true;
    readChildren(r, out, 0);
  } else if (handler == boxType("soun")) {
    uint16_t version = r.be16();
    r.skip(6);
    out.channels = r.be16();
    uint32_t sampleSize = r.be16();
    r.skip(4);
    out.sampleRate = r.be32() >> 16;
    if (out.codec == "PCM" || out.codec == "PCM float") out.bitDepth = sampleSize;
    if (version == 1) r.skip(kSoundExtraV1);
    if (version == 2) {
      // Version 2 moves rate and channels into the extension.
      r.skip(4);
      uint64_t rateBits = r.be64();
      uint32_t channels = r.be32();
      double rate;
      static_assert(sizeof rate == sizeof rateBits, "IEEE double");
      std::memcpy(&rate, &rateBits, sizeof rate);
      if (rate > 0 && rate < 1e7) out.sampleRate = static_cast<uint32_t>(rate);
      out.channels = channels;
      r.skip(kSoundExtraV2 - 16);
    }
    if (r.failed()) return true;
    readChildren(r, out, 0);
  }
  return true;
}

}  // namespace qrn
