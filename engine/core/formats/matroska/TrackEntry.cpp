#include "TrackEntry.h"

#include <cstring>

#include "../codec/AacConfig.h"
#include "../codec/AvcConfig.h"
#include "../tags/Language.h"
#include "../codec/MpegVideoSequence.h"
#include "../common/VideoCodes.h"
#include "../riff/WaveFormat.h"
#include "Ebml.h"
#include "Ids.h"

namespace qrn {

using namespace mkv;

namespace {

constexpr uint64_t kTypeVideo = 1, kTypeAudio = 2, kTypeSubtitle = 0x11;
constexpr uint32_t kMaxDimension = 1 << 16;
constexpr double kMaxSampleRate = 1e7;

struct CodecName {
  const char* prefix;  // codec ID, or its start when it ends in '/'
  const char* name;
};

constexpr CodecName kCodecs[] = {
    {"V_MPEG4/ISO/AVC", "H.264"}, {"V_MPEGH/ISO/HEVC", "HEVC"}, {"V_MPEG4/ISO/", "MPEG-4 Visual"},
    {"V_MPEG2", "MPEG-2 Video"},  {"V_MPEG1", "MPEG-1 Video"},   {"V_VP8", "VP8"},
    {"V_VP9", "VP9"},             {"V_AV1", "AV1"},              {"V_MJPEG", "MJPEG"},
    {"V_THEORA", "Theora"},       {"A_AAC", "AAC"},              {"A_VORBIS", "Vorbis"},
    {"A_OPUS", "Opus"},           {"A_AC3", "AC-3"},             {"A_EAC3", "E-AC-3"},
    {"A_DTS", "DTS"},             {"A_MPEG/L3", "MPEG-1 Audio Layer III"},
    {"A_MPEG/L2", "MPEG-1 Audio Layer II"}, {"A_FLAC", "FLAC"},  {"A_PCM/FLOAT", "PCM float"},
    {"A_PCM/", "PCM"},            {"A_ALAC", "ALAC"},            {"A_TRUEHD", "TrueHD"},
    {"S_TEXT/UTF8", "SubRip"},    {"S_TEXT/ASCII", "SubRip"},    {"S_TEXT/ASS", "ASS"},
    {"S_TEXT/SSA", "SSA"},        {"S_ASS", "ASS"},              {"S_SSA", "SSA"},
    {"S_TEXT/WEBVTT", "WebVTT"},  {"D_WEBVTT/", "WebVTT"},       {"S_VOBSUB", "DVD Subtitle"},
    {"S_HDMV/PGS", "PGS"},        {"S_HDMV/TEXTST", "HDMV Text"}, {"S_DVBSUB", "DVB Subtitle"},
    {"S_KATE", "Kate"},           {"A_WAVPACK4", "WavPack"},     {"A_TTA1", "TTA"},
    {"A_MPEG/L1", "MPEG-1 Audio Layer I"}, {"V_PRORES", "ProRes"}, {"V_FFV1", "FFV1"},
};
// Codec IDs of the Video for Windows and ACM compatibility modes.
constexpr const char* kVfwCodecId = "V_MS/VFW/FOURCC";
constexpr const char* kAcmCodecId = "A_MS/ACM";
constexpr const char* kQuickTimeCodecId = "V_QUICKTIME";
constexpr size_t kBitmapCompressionAt = 16;
// The language a track has when its entry names none.
constexpr const char* kDefaultLanguage = "eng";

std::string codecName(const std::string& id) {
  for (const auto& c : kCodecs)
    if (id.compare(0, std::strlen(c.prefix), c.prefix) == 0) return c.name;
  return id;
}

// AAC from the AudioSpecificConfig in the codec private data; without one,
// the profile the codec ID names (A_AAC/MPEG4/LC/SBR).
void describeAac(const std::string& id, ByteReader priv, StreamInfo& out) {
  AacConfig c;
  if (decodeAacConfig(priv.here(), priv.remaining(), c)) {
    describeAacStream(c, out);
    return;
  }
  if (id.find("/SBR") != std::string::npos) out.codec = "HE-AAC";
  else if (id.find("/LC") != std::string::npos) out.codec = "AAC LC";
  else if (id.find("/MAIN") != std::string::npos) out.codec = "AAC Main";
}

// The picture size of the configuration record's first SPS, for an entry
// whose Video element gives none.
void sizeFromPrivate(ByteReader priv, StreamInfo& out) {
  H264Sps avc;
  HevcSps hevc;
  if (out.codec == "H.264" && readAvcConfig(priv.here(), priv.remaining(), avc))
    out.width = avc.width, out.height = avc.height;
  if (out.codec == "HEVC" && readHevcConfig(priv.here(), priv.remaining(), hevc))
    out.width = hevc.width, out.height = hevc.height;
}

void readVideo(ByteReader r, StreamInfo& out) {
  uint64_t displayW = 0, displayH = 0, unit = 0;
  EbmlElement e;
  while (nextEbmlElement(r, e) && !e.unknownSize) {
    switch (e.id) {
      case kPixelWidth: out.width = static_cast<uint32_t>(ebmlUint(e.body)); break;
      case kPixelHeight: out.height = static_cast<uint32_t>(ebmlUint(e.body)); break;
      case kDisplayWidth: displayW = ebmlUint(e.body); break;
      case kDisplayHeight: displayH = ebmlUint(e.body); break;
      case kDisplayUnit: unit = ebmlUint(e.body); break;
      default: break;
    }
  }
  if (out.width > kMaxDimension || out.height > kMaxDimension) out.width = out.height = 0;
  // Display size in pixels (unit 0) or as the aspect ratio itself (unit 3).
  if ((unit == 0 || unit == 3) && displayW && displayH && displayW <= kMaxDimension && displayH <= kMaxDimension) {
    out.darNum = static_cast<uint32_t>(displayW);
    out.darDen = static_cast<uint32_t>(displayH);
  } else if (out.width && out.height) {
    out.darNum = out.width;
    out.darDen = out.height;
  }
  if (out.darNum && out.darDen) reduceRatio(out.darNum, out.darDen);
}

void readAudio(ByteReader r, StreamInfo& out) {
  out.channels = 1;  // the format's default
  double rate = 0, outputRate = 0;
  EbmlElement e;
  while (nextEbmlElement(r, e) && !e.unknownSize) {
    if (e.id == kSamplingFrequency) rate = ebmlFloat(e.body);
    if (e.id == kOutputSamplingFrequency) outputRate = ebmlFloat(e.body);
    if (e.id == kChannels) out.channels = static_cast<uint32_t>(ebmlUint(e.body) & 0xFF);
    if (e.id == kBitDepth) out.bitDepth = static_cast<uint32_t>(ebmlUint(e.body) & 0xFF);
  }
  // The output rate differs where the decoder doubles it (SBR).
  if (outputRate > 0 && outputRate < kMaxSampleRate) rate = outputRate;
  if (rate > 0 && rate < kMaxSampleRate) out.sampleRate = static_cast<uint32_t>(rate + 0.5);
}

// VFW mode: CodecPrivate is a BITMAPINFOHEADER whose compression field
// (after its size, width, height, planes and bit count) names the codec.
void nameVfwCodec(ByteReader priv, StreamInfo& out) {
  priv.skip(kBitmapCompressionAt);
  uint32_t compression = priv.le32();
  if (!priv.failed()) nameBitmapCompression(compression, out);
}

// QuickTime mode: CodecPrivate is a sample description, its size then the
// format's four characters.
void nameQuickTimeCodec(ByteReader priv, StreamInfo& out) {
  priv.skip(4);
  if (!priv.has(4)) return;
  std::string code(reinterpret_cast<const char*>(priv.here()), 4);
  VideoCodeName name = videoCodeName(code);
  if (!name.codec) return;
  out.codec = name.codec;
  out.profile = name.profile;
}

// ACM mode: CodecPrivate is a WAVEFORMATEX; the track's Audio element still
// gives the rate and channels.
void nameAcmCodec(ByteReader priv, StreamInfo& out) {
  WaveFormat f;
  if (readWaveFormat(priv, f)) out.codec = waveFormatStream(f).codec;
}

}  // namespace

bool readTrackEntry(ByteReader body, StreamInfo& out) {
  uint64_t type = 0, defaultDuration = 0;
  std::string codecId, language = kDefaultLanguage, ietf;
  // A track is a default track unless its entry says otherwise.
  out.defaultTrack = true;
  ByteReader priv, video, audio;
  bool haveVideo = false, haveAudio = false;
  EbmlElement e;
  while (nextEbmlElement(body, e) && !e.unknownSize) {
    switch (e.id) {
      case kTrackNumber: out.id = static_cast<uint32_t>(ebmlUint(e.body)); break;
      case kTrackType: type = ebmlUint(e.body); break;
      case kCodecId: codecId = ebmlString(e.body); break;
      case kCodecPrivate: priv = e.body; break;
      case kDefaultDuration: defaultDuration = ebmlUint(e.body); break;
      case kVideo: video = e.body, haveVideo = true; break;
      case kAudio: audio = e.body, haveAudio = true; break;
      case kName: out.title = ebmlText(e.body); break;
      case kLanguage: language = ebmlString(e.body); break;
      case kLanguageIetf: ietf = ebmlString(e.body); break;
      case kFlagDefault: out.defaultTrack = ebmlUint(e.body) != 0; break;
      case kFlagForced: out.forced = ebmlUint(e.body) != 0; break;
      default: break;
    }
  }
  if (type == kTypeVideo) out.kind = StreamKind::Video;
  else if (type == kTypeAudio) out.kind = StreamKind::Audio;
  else if (type == kTypeSubtitle) out.kind = StreamKind::Subtitle;
  else return false;
  // The IETF tag, where there is one, takes the place of the older code.
  std::string fromIetf = ietf.empty() ? std::string() : iso639FromTag(ietf);
  out.language = !fromIetf.empty() ? fromIetf : iso639FromTag(language);
  out.codec = codecName(codecId);
  if (codecId == kVfwCodecId) nameVfwCodec(priv, out);
  if (codecId == kQuickTimeCodecId) nameQuickTimeCodec(priv, out);
  if (codecId == kAcmCodecId) nameAcmCodec(priv, out);
  if (out.kind == StreamKind::Video && haveVideo) readVideo(video, out);
  if (out.kind == StreamKind::Video && out.width == 0) sizeFromPrivate(priv, out);
  if (out.kind == StreamKind::Audio && haveAudio) readAudio(audio, out);
  if (out.codec == "AAC") describeAac(codecId, priv, out);
  // Lossy codecs carry no sample depth worth reporting, whatever the file says.
  bool lossless = out.codec.compare(0, 3, "PCM") == 0 || out.codec == "FLAC" || out.codec == "ALAC";
  if (!lossless) out.bitDepth = 0;
  if (out.kind == StreamKind::Video && defaultDuration) out.frameRate = kNanosPerSecond / double(defaultDuration);
  return true;
}

}  // namespace qrn
