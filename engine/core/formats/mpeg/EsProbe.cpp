/*
 * Turns the container's codec word into stream parameters by scanning an elementary stream's first
 * bytes with the shared header decoders. probeElementaryStream sets the stream kind, then hands
 * off to one probe per codec. Each probe first writes a fallback codec name, so a stream with no
 * readable header is still named. It then overwrites that name and the parameters from the first
 * header it finds. Audio probes return a frame length in samples; video probes and LPCM return 0.
 */
#include "EsProbe.h"

#include "../../ByteReader.h"
#include "../codec/Ac3Header.h"
#include "../codec/AdtsHeader.h"
#include "../codec/LoasHeader.h"
#include "../codec/MpegAudioHeader.h"
#include "../codec/H264Sps.h"
#include "../codec/HevcSps.h"
#include "../codec/MpegVideoSequence.h"

namespace qrn {

namespace {

// isMpegLayer2 matches a stream only when its codec string equals one of these two names exactly.
constexpr const char* kLayer2Name = "MPEG-1 Audio Layer II";
constexpr const char* kMpeg2Layer2Name = "MPEG-2 Audio Layer II";
constexpr uint32_t kAc3FrameSamples = 1536;
constexpr uint32_t kAacFrameSamples = 1024;

uint32_t probeMpegAudio(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "MPEG Audio";
  MpegAudioHeader h;
  // A result equal to size means no frame was found: the codec stays "MPEG Audio" and the frame
  // length is reported as unknown.
  if (findMpegAudioFrame(data, size, 0, h) == size) return 0;
  out.codec = mpegAudioFullName(h);
  out.sampleRate = h.sampleRate;
  out.channels = h.channels;
  out.bitRate = h.bitRate;
  return h.samplesPerFrame;
}

// The first frame of an audio codec that the shared frame header decoders
// read: AC-3 and E-AC-3 (half-rate variants, dependent substreams), ADTS and
// LOAS. The codec name falls back to `name` where no frame is found;
// keepName keeps a declared E-AC-3 its name whatever its first frames are.
uint32_t probeFrames(const FrameFormat& format, const char* name, bool keepName, uint32_t samples, int confirm,
                     const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = name;
  AudioFrame f;
  // With no frame found, the caller's default frame length is still returned, unlike the MPEG
  // audio probe, which returns 0.
  if (findAudioFrame(data, size, 0, format, f, confirm, true) == size) return samples;
  if (!keepName) out.codec = f.codec;
  out.sampleRate = f.sampleRate;
  out.channels = f.channels;
  out.bitRate = f.bitRate;
  return f.samples;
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
  // The display ratio is the picture size scaled by the sample aspect, e.g. 720x576 with SAR 16:15
  // gives 11520:8640, reduced to 4:3; without a full SAR and size it is left unset.
  if (sps.sarNum && sps.sarDen && out.width && out.height) {
    out.darNum = out.width * sps.sarNum;
    out.darDen = out.height * sps.sarDen;
    reduceRatio(out.darNum, out.darDen);
  }
}

void probeHevc(const uint8_t* data, size_t size, StreamInfo& out) {
  out.codec = "HEVC";
  HevcSps sps;
  // Only the picture size is taken from the HEVC SPS; frame rate and display shape stay unknown.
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
    case EsCodec::Aac:
      out.kind = StreamKind::Audio;
      // ADTS asks findAudioFrame for one confirming frame, unlike LATM below.
      return probeFrames({readAdtsFrame, kAdtsHeaderBytes}, "AAC", false, kAacFrameSamples, 1, data, size, out);
    case EsCodec::Latm:
      // Most frames reuse the config of an earlier one: none is confirmed.
      out.kind = StreamKind::Audio;
      return probeFrames({readLoasFrame, kLoasHeaderBytes}, "AAC", false, kAacFrameSamples, 0, data, size, out);
    case EsCodec::Ac3:
    case EsCodec::Eac3:
      out.kind = StreamKind::Audio;
      return probeFrames({readAc3Frame, kAc3HeaderBytes}, codec == EsCodec::Eac3 ? "E-AC-3" : "AC-3",
                         codec == EsCodec::Eac3, kAc3FrameSamples, 1, data, size, out);
    // No LPCM header is read, so only the kind and name are set and the frame length is unknown.
    case EsCodec::Lpcm: out.kind = StreamKind::Audio; out.codec = "LPCM"; return 0;
    case EsCodec::Unknown: break;
  }
  // Unknown leaves the stream's kind and codec as the caller set them.
  return 0;
}

bool isAudioCodec(EsCodec c) {
  return c == EsCodec::MpegAudio || c == EsCodec::Aac || c == EsCodec::Latm || c == EsCodec::Ac3 ||
         c == EsCodec::Eac3 || c == EsCodec::Lpcm;
}

bool isVideoCodec(EsCodec codec) {
  return codec == EsCodec::MpegVideo || codec == EsCodec::H264 || codec == EsCodec::Hevc;
}

bool isMpegLayer2(const StreamInfo& s) { return s.codec == kLayer2Name || s.codec == kMpeg2Layer2Name; }

}  // namespace qrn
