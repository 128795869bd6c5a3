#include "OggCodecs.h"

#include <cstdint>
#include <cstring>
#include <vector>
#include <algorithm>

#include "../../ByteReader.h"
#include "../codec/FlacStreamInfo.h"
#include "../codec/MpegVideoSequence.h"

namespace qrn {

namespace {

constexpr uint32_t kOpusRate = 48000;
constexpr uint32_t kMaxSampleRate = 1000000;
constexpr uint32_t kMaxChannels = 255;
constexpr uint32_t kMaxHeaderPackets = 64;
// Theora's identification header: packet type and codec name, then the
// fields up to the keyframe shift.
constexpr size_t kTheoraHeader = 42;
constexpr size_t kSpeexHeader = 80;
// FLAC in Ogg: 0x7F "FLAC", version, header count, "fLaC", then a
// STREAMINFO block.
constexpr size_t kFlacMappingHeader = 13;
constexpr size_t kStreamInfoFields = 18;

bool startsWith(const uint8_t* p, size_t n, const char* magic, size_t m) {
  return n >= m && std::memcmp(p, magic, m) == 0;
}

void vorbis(ByteReader r, OggStreamType& t) {
  r.skip(7 + 4);  // packet type, "vorbis", version
  t.stream.channels = r.u8();
  t.stream.sampleRate = r.le32();
  r.skip(4);  // maximum bit rate
  int32_t nominal = static_cast<int32_t>(r.le32());
  if (nominal > 0) t.stream.bitRate = static_cast<uint32_t>(nominal);
  t.headerPackets = 2;
  t.commentPrefix = 7;
}

void opus(ByteReader r, OggStreamType& t) {
  r.skip(8 + 1);  // "OpusHead", version
  t.stream.channels = r.u8();
  t.preSkip = r.le16();
  // The input rate is informative; Opus always decodes at 48 kHz.
  t.stream.sampleRate = kOpusRate;
  t.headerPackets = 2;
  t.commentPrefix = 8;
}

void flac(ByteReader r, OggStreamType& t) {
  r.skip(5 + 2);  // 0x7F "FLAC", mapping version
  uint16_t headers = r.be16();
  r.skip(4 + 4 + 10);  // "fLaC", metadata block header, block and frame size limits
  uint64_t bits = r.be64();
  if (r.failed()) return;
  unpackFlacStreamInfo(bits, t.stream);
  // 0: the count is unknown, the last metadata block says where they end.
  t.headerPackets = headers == 0 ? 0 : 1 + headers;
  t.commentPrefix = 4;
}

void speex(ByteReader r, OggStreamType& t) {
  r.skip(8 + 20 + 4 + 4);  // "Speex   ", version text, version id, header size
  t.stream.sampleRate = r.le32();
  r.skip(4 + 4);  // mode, mode bitstream version
  t.stream.channels = r.le32();
  int32_t bitRate = static_cast<int32_t>(r.le32());
  uint32_t frameSize = r.le32();
  r.skip(4);  // variable bit rate
  uint32_t framesPerPacket = r.le32();
  uint32_t extraHeaders = r.le32();
  if (bitRate > 0) t.stream.bitRate = static_cast<uint32_t>(bitRate);
  if (frameSize && framesPerPacket && frameSize <= kMaxSampleRate && framesPerPacket <= kMaxSampleRate / frameSize)
    t.samplesPerPacket = frameSize * framesPerPacket;
  t.headerPackets = 2 + (extraHeaders < kMaxHeaderPackets ? extraHeaders : 0);
}

void theora(ByteReader r, OggStreamType& t) {
  r.skip(7);  // packet type, "theora"
  uint8_t major = r.u8(), minor = r.u8(), revision = r.u8();
  r.skip(4);  // frame size in macroblocks
  t.stream.width = r.be24();
  t.stream.height = r.be24();
  r.skip(2);  // picture offset
  t.frameNum = r.be32();
  t.frameDen = r.be32();
  uint32_t aspectNum = r.be24(), aspectDen = r.be24();
  r.skip(1);  // colour space
  t.stream.bitRate = r.be24();
  uint16_t last = r.be16();
  if (r.failed()) return;
  t.keyframeShift = static_cast<uint8_t>(last >> 5 & 0x1F);
  t.countsFromOne = major > 3 || (major == 3 && (minor > 2 || (minor == 2 && revision >= 1)));
  if (t.frameNum && t.frameDen) t.stream.frameRate = double(t.frameNum) / t.frameDen;
  if (t.stream.width && t.stream.height) {
    // Display aspect ratio: picture size times the pixel aspect ratio.
    uint64_t num = uint64_t(t.stream.width) * (aspectNum ? aspectNum : 1);
    uint64_t den = uint64_t(t.stream.height) * (aspectDen ? aspectDen : 1);
    while (num > UINT32_MAX || den > UINT32_MAX) num >>= 1, den >>= 1;
    t.stream.darNum = static_cast<uint32_t>(num);
    t.stream.darDen = static_cast<uint32_t>(den);
    if (t.stream.darNum && t.stream.darDen) reduceRatio(t.stream.darNum, t.stream.darDen);
  }
  t.headerPackets = 2;
  t.commentPrefix = 7;
}

}  // namespace

OggStreamType identifyOggStream(const uint8_t* packet, size_t n) {
  OggStreamType t;
  ByteReader r(packet, n);
  t.stream.kind = StreamKind::Audio;
  if (startsWith(packet, n, "\x01vorbis", 7) && n >= 30) {
    t.codec = OggCodec::Vorbis;
    t.stream.codec = "Vorbis";
    vorbis(r, t);
  } else if (startsWith(packet, n, "OpusHead", 8) && n >= 19) {
    t.codec = OggCodec::Opus;
    t.stream.codec = "Opus";
    opus(r, t);
  } else if (startsWith(packet, n, "\x7F" "FLAC", 5) && n >= kFlacMappingHeader + 4 + kStreamInfoFields) {
    t.codec = OggCodec::Flac;
    t.stream.codec = "FLAC";
    flac(r, t);
  } else if (startsWith(packet, n, "Speex   ", 8) && n >= kSpeexHeader) {
    t.codec = OggCodec::Speex;
    t.stream.codec = "Speex";
    speex(r, t);
  } else if (startsWith(packet, n, "\x80theora", 7) && n >= kTheoraHeader) {
    t.codec = OggCodec::Theora;
    t.stream.kind = StreamKind::Video;
    t.stream.codec = "Theora";
    theora(r, t);
  } else {
    t.stream.kind = StreamKind::Data;
    return t;
  }
  // Values no encoder writes are damage: leave them unknown.
  if (t.stream.sampleRate > kMaxSampleRate) t.stream.sampleRate = 0;
  if (t.stream.channels > kMaxChannels) t.stream.channels = 0;
  return t;
}

// Bytes read of an identification packet (the largest, Speex's, has 80).
constexpr size_t kMaxIdentification = 512;

OggStreamType identifyOggStreamAt(MediaSource& src, const OggPage& bos) {
  size_t first = 0;
  while (first < bos.segments && bos.lacing[first] == 255) ++first;
  uint64_t length = 0;
  for (size_t i = 0; i <= first && i < bos.segments; ++i) length += bos.lacing[i];
  std::vector<uint8_t> id = src.read(bos.bodyOffset(), static_cast<size_t>(std::min<uint64_t>(length, kMaxIdentification)));
  return identifyOggStream(id.data(), id.size());
}

double oggGranuleSeconds(const OggStreamType& t, uint64_t granule, int64_t start) {
  // Header pages have granule position 0: a stream whose last page is one
  // of them has no media to time.
  if (granule == ~uint64_t(0) || granule == 0) return -1;
  switch (t.codec) {
    case OggCodec::Vorbis:
    case OggCodec::Flac:
    case OggCodec::Speex: {
      if (!t.stream.sampleRate || granule > uint64_t(INT64_MAX)) return -1;
      int64_t samples = int64_t(granule) - start;
      return samples < 0 ? -1 : double(samples) / t.stream.sampleRate;
    }
    case OggCodec::Opus:
      return granule < t.preSkip ? -1 : double(granule - t.preSkip) / kOpusRate;
    case OggCodec::Theora: {
      if (!t.frameNum || !t.frameDen || t.keyframeShift >= 64) return -1;
      // The keyframe's frame number in the high bits, frames since it in
      // the low ones.
      uint64_t mask = (uint64_t(1) << t.keyframeShift) - 1;
      double frames = double(granule >> t.keyframeShift) + double(granule & mask);
      if (!t.countsFromOne) frames += 1;
      return frames * t.frameDen / t.frameNum;
    }
    case OggCodec::Unknown:
      break;
  }
  return -1;
}

}  // namespace qrn
