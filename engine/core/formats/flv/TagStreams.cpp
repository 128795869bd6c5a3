#include "TagStreams.h"

#include "../codec/AacConfig.h"
#include "../common/BigEndianCode.h"
#include "../codec/MpegAudioHeader.h"
#include "../codec/BitReader.h"
#include "../codec/AvcConfig.h"
#include "../codec/MpegVideoSequence.h"

namespace qrn::flv {

namespace {

enum AudioFormat : uint32_t {
  kPcmPlatform = 0, kAdpcm = 1, kMp3 = 2, kPcmLittle = 3, kNelly16k = 4, kNelly8k = 5, kNelly = 6,
  kAlaw = 7, kMulaw = 8, kAac = 10, kSpeex = 11, kMp3At8k = 14, kDeviceAudio = 15,
};

enum VideoCodec : uint32_t {
  kSorenson = 2, kScreen = 3, kVp6 = 4, kVp6Alpha = 5, kScreen2 = 6, kAvc = 7, kHevc = 12,
};

// The rate field's four values: 5.5, 11, 22 and 44 kHz.
constexpr uint32_t kFlagRates[4] = {5512, 11025, 22050, 44100};
// AAC and AVC packets: type 0 is the sequence header (the configuration).
constexpr uint8_t kSequenceHeader = 0;
// Sorenson H.263 picture sizes 2..6 (0 and 1 give the size explicitly).
constexpr uint32_t kH263Sizes[][2] = {{352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
// Enhanced FLV: bit 7 of the video byte marks a four-character codec id.
constexpr uint8_t kExHeader = 0x80;
// Macroblocks are 16 pixels wide and high.
constexpr uint32_t kMacroblock = 16;

// An AAC AudioSpecificConfig: object type, rate and channels (with the
// explicit SBR rate of HE-AAC).
void readAudioSpecificConfig(ByteReader r, StreamInfo& s) {
  AacConfig c;
  if (!decodeAacConfig(r.here(), r.remaining(), c)) return;
  // The rate flags of AAC tags always say 44 kHz: the config alone counts.
  s.sampleRate = 0;
  describeAacStream(c, s);
}

void readSorensonSize(ByteReader r, StreamInfo& s) {
  BitReader b(r.here(), r.remaining());
  // Picture start code: 16 zero bits and a one.
  if (b.bits(17) != 1) return;
  b.skip(5 + 8);  // version and temporal reference
  uint32_t format = b.bits(3), width = 0, height = 0;
  if (format == 0 || format == 1) {
    int bits = format == 0 ? 8 : 16;
    width = b.bits(bits);
    height = b.bits(bits);
  } else if (format <= 6) {
    width = kH263Sizes[format - 2][0];
    height = kH263Sizes[format - 2][1];
  }
  if (b.bad) return;
  s.width = width;
  s.height = height;
}

// A VP6 key frame's size in macroblocks, less FLV's crop (high nibble:
// columns, low nibble: rows). False for an inter frame, which has no size.
bool readVp6Size(ByteReader r, uint8_t crop, StreamInfo& s) {
  if (!r.has(2)) return false;
  const uint8_t* p = r.here();
  // Bit 7 of the first byte set: an inter frame.
  if (p[0] & 0x80) return false;
  bool separated = p[0] & 1;
  uint32_t profile = p[1] >> 1 & 3;
  // Separated coefficients or the simple profile put a 16-bit offset first.
  size_t at = separated || profile == 0 ? 4 : 2;
  if (!r.has(at + 2)) return false;
  uint32_t rows = p[at], cols = p[at + 1];
  uint32_t width = cols * kMacroblock, height = rows * kMacroblock;
  if (width <= uint32_t(crop >> 4) || height <= uint32_t(crop & 15)) return false;
  s.width = width - (crop >> 4);
  s.height = height - (crop & 15);
  return true;
}

// The picture size the configuration record's first SPS gives.
void readVideoConfig(uint32_t codec, ByteReader r, StreamInfo& s) {
  H264Sps avc;
  HevcSps hevc;
  if (codec == kHevc && readHevcConfig(r.here(), r.remaining(), hevc)) s.width = hevc.width, s.height = hevc.height;
  if (codec != kAvc || !readAvcConfig(r.here(), r.remaining(), avc)) return;
  s.width = avc.width;
  s.height = avc.height;
  // FLV has no aspect field of its own: the display shape is the SPS's.
  setDisplayRatio(uint64_t(avc.width) * avc.sarNum, uint64_t(avc.height) * avc.sarDen, s.darNum, s.darDen);
}

StreamInfo enhancedVideoStream(uint8_t first, ByteReader r, bool& configured) {
  StreamInfo s;
  s.kind = StreamKind::Video;
  uint32_t code = r.be32();
  bool sequenceStart = (first & 0x0F) == kSequenceHeader;
  configured = true;
  if (code == bigEndianCode("avc1")) {
    s.codec = "H.264";
    configured = sequenceStart;
    if (sequenceStart) readVideoConfig(kAvc, r, s);
  } else if (code == bigEndianCode("hvc1")) {
    s.codec = "HEVC";
    configured = sequenceStart;
    if (sequenceStart) readVideoConfig(kHevc, r, s);
  } else if (code == bigEndianCode("av01")) {
    s.codec = "AV1";
  } else if (code == bigEndianCode("vp09")) {
    s.codec = "VP9";
  } else {
    s.codec = bigEndianCodeText(code);
  }
  return s;
}

}  // namespace

const char* audioCodecName(uint32_t id) {
  switch (id) {
    case kPcmPlatform: case kPcmLittle: return "PCM";
    case kAdpcm: return "ADPCM";
    case kMp3: case kMp3At8k: return "MP3";
    case kNelly16k: case kNelly8k: case kNelly: return "Nellymoser";
    case kAlaw: return "A-law";
    case kMulaw: return "mu-law";
    case kAac: return "AAC";
    case kSpeex: return "Speex";
    case kDeviceAudio: return "Device audio";
    default: return "";
  }
}

const char* videoCodecName(uint32_t id) {
  switch (id) {
    case kSorenson: return "Sorenson Spark";
    case kScreen: return "Screen Video";
    case kVp6: return "VP6";
    case kVp6Alpha: return "VP6 alpha";
    case kScreen2: return "Screen Video 2";
    case kAvc: return "H.264";
    case kHevc: return "HEVC";
    default: return "";
  }
}

StreamInfo audioTagStream(ByteReader r, bool& configured) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  configured = true;
  if (!r.has(1)) return s;
  uint8_t flags = r.u8();
  uint32_t format = flags >> 4;
  s.codec = audioCodecName(format);
  if (s.codec.empty()) s.codec = "audio format " + std::to_string(format);
  s.sampleRate = kFlagRates[flags >> 2 & 3];
  s.channels = (flags & 1) ? 2 : 1;
  switch (format) {
    case kPcmPlatform: case kPcmLittle:
      s.bitDepth = (flags & 2) ? 16 : 8;
      break;
    case kMp3: case kMp3At8k: {
      // The frame header knows better than the flags (48 kHz has no flag).
      MpegAudioHeader h;
      if (r.has(4) && decodeMpegAudioHeader(ByteReader::loadBe32(r.here()), h)) {
        s.sampleRate = h.sampleRate;
        s.channels = h.channels;
        s.codec = mpegAudioCodecName(h.layer);
      } else if (format == kMp3At8k) {
        s.sampleRate = 8000;
      }
      break;
    }
    case kNelly16k: s.sampleRate = 16000; s.channels = 1; break;
    case kNelly8k: s.sampleRate = 8000; s.channels = 1; break;
    case kAlaw: case kMulaw: s.sampleRate = 8000; break;
    case kSpeex: s.sampleRate = 16000; s.channels = 1; break;
    case kAac:
      configured = r.has(1) && r.u8() == kSequenceHeader;
      if (configured) readAudioSpecificConfig(r, s);
      break;
    default: break;
  }
  return s;
}

StreamInfo videoTagStream(ByteReader r, bool& configured) {
  StreamInfo s;
  s.kind = StreamKind::Video;
  configured = true;
  if (!r.has(1)) return s;
  uint8_t first = r.u8();
  if (first & kExHeader) return enhancedVideoStream(first, r, configured);
  uint32_t codec = first & 0x0F;
  s.codec = videoCodecName(codec);
  if (s.codec.empty()) s.codec = "video codec " + std::to_string(codec);
  switch (codec) {
    case kSorenson: readSorensonSize(r, s); break;
    case kScreen: case kScreen2: {
      // Block size (4 bits) and image size (12 bits), width then height.
      uint16_t w = r.be16(), h = r.be16();
      if (!r.failed()) {
        s.width = w & 0x0FFF;
        s.height = h & 0x0FFF;
      }
      break;
    }
    case kVp6: case kVp6Alpha: {
      uint8_t crop = r.u8();
      if (codec == kVp6Alpha) r.skip(3);  // offset of the alpha data
      configured = !r.failed() && readVp6Size(r, crop, s);
      break;
    }
    case kAvc: case kHevc: {
      configured = r.has(4) && r.u8() == kSequenceHeader;
      r.skip(3);  // composition time
      if (configured) readVideoConfig(codec, r, s);
      break;
    }
    default: break;
  }
  return s;
}

}  // namespace qrn::flv
