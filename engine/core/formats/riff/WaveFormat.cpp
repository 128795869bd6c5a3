#include "WaveFormat.h"

#include <cstdio>
#include <vector>

#include "../common/VideoCodes.h"

namespace qrn {

namespace {

constexpr uint16_t kFormatExtensible = 0xFFFE;
// AAC: raw, its extra data the AudioSpecificConfig; and MPEG-4 AAC, whose
// extra data puts a 12-byte HEAACWAVEINFO before it.
constexpr uint16_t kFormatRawAac = 0x00FF;
constexpr uint16_t kFormatMpeg4Aac = 0x1610;
constexpr size_t kHeAacWaveInfo = 12;
// cbSize and the extensible fields: valid bits, channel mask, GUID.
constexpr uint16_t kExtensibleExtraSize = 22;
// "0x" and four hex digits with the terminator.
constexpr size_t kHexText = 8;
// Larger fmt chunks carry codec data the stream line does not need.
constexpr size_t kMaxFormatChunk = 256;


}  // namespace

const char* waveCodecName(uint16_t tag) {
  switch (tag) {
    case 0x0001: return "PCM";
    case 0x0002: return "MS ADPCM";
    case 0x0003: return "PCM float";
    case 0x0006: return "A-law";
    case 0x0007: return "mu-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0017: return "OKI ADPCM";
    case 0x0020: return "Yamaha ADPCM";
    case 0x0022: return "TrueSpeech";
    case 0x0031: case 0x0032: return "GSM";  // GSM 6.10, and as MSN Audio stores it
    case 0x0040: case 0x0045: case 0x0064: return "G.726 ADPCM";
    case 0x0061: return "IMA ADPCM (DK4)";
    case 0x0062: return "IMA ADPCM (DK3)";
    case 0x0065: case 0x028F: return "G.722";
    case 0x0200: return "Creative ADPCM";
    case 0x0050: return "MP2";
    case 0x0055: return "MP3";
    case 0x00FF: case 0x1610: return "AAC";
    case 0x2000: return "AC-3";
    case 0x2001: return "DTS";
    case 0xF1AC: return "FLAC";
    default: return nullptr;
  }
}

std::string fourCcText(uint32_t code) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return s;
}

bool readWaveFormat(ByteReader r, WaveFormat& out) {
  if (!r.has(16)) return false;
  out.formatTag = r.le16();
  out.channels = r.le16();
  out.sampleRate = r.le32();
  out.byteRate = r.le32();
  out.blockAlign = r.le16();
  out.bitsPerSample = r.le16();
  if (!r.has(2)) return true;
  ByteReader extra = r.sub(r.le16());
  uint16_t tag = out.formatTag;
  if (tag == kFormatExtensible && extra.has(kExtensibleExtraSize)) {
    extra.skip(6);  // valid bits per sample and channel mask
    out.subFormat = tag = extra.le16();
    // The rest of the GUID; a codec's own extra data follows it.
    extra.skip(kExtensibleExtraSize - 8);
  }
  if (tag == kFormatMpeg4Aac) extra.skip(kHeAacWaveInfo);
  if ((tag == kFormatRawAac || tag == kFormatMpeg4Aac) && !extra.failed())
    out.haveAac = decodeAacConfig(extra.here(), extra.remaining(), out.aac);
  return true;
}

bool readFormatChunk(MediaSource& src, const ChunkRef& fmt, WaveFormat& out) {
  std::vector<uint8_t> body = readChunkBody(src, fmt, kMaxFormatChunk);
  return readWaveFormat(ByteReader(body.data(), body.size()), out);
}

double waveDuration(const WaveFormat& f, const StreamInfo& s, uint64_t dataSize, uint64_t samples) {
  bool pcmLike = f.blockAlign && s.bitDepth;
  if (pcmLike && f.sampleRate) return double(dataSize / f.blockAlign) / f.sampleRate;
  if (samples && f.sampleRate) return double(samples) / f.sampleRate;
  if (f.byteRate) return double(dataSize) / f.byteRate;
  return -1;
}

StreamInfo waveFormatStream(const WaveFormat& f) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  uint16_t tag = f.formatTag == kFormatExtensible && f.subFormat ? f.subFormat : f.formatTag;
  const char* name = waveCodecName(tag);
  char hex[kHexText];
  std::snprintf(hex, sizeof hex, "0x%04X", unsigned(tag));
  s.codec = name ? name : std::string("format ") + hex;
  s.sampleRate = f.sampleRate;
  s.channels = f.channels;
  // Bits per sample means sample depth only for PCM-like formats.
  if (tag == 0x0001 || tag == 0x0003) s.bitDepth = f.bitsPerSample;
  s.bitRate = uint64_t(f.byteRate) * 8;
  if (f.haveAac) describeAacStream(f.aac, s);
  return s;
}

bool nameBitmapCompression(uint32_t compression, StreamInfo& s) {
  if (compression == 0) {
    s.codec = "Uncompressed RGB";
    return true;
  }
  std::string code = fourCcText(compression);
  VideoCodeName name = videoCodeName(code);
  s.codec = name.codec ? name.codec : code;
  s.profile = name.profile;
  return name.codec != nullptr;
}

}  // namespace qrn
