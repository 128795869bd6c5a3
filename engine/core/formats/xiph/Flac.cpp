// FLAC: the metadata blocks walked by their headers: STREAMINFO for the audio
// fields and duration, Vorbis comments as tags, a PICTURE block as the
// cover; padding, seek tables and pictures are stepped over by their sizes.
#include <algorithm>
#include <cstring>
#include <string>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../codec/FlacStreamInfo.h"
#include "FlacPicture.h"
#include "../Formats.h"
#include "../tags/Id3.h"
#include "../common/SpanReader.h"
#include "../tags/Cover.h"
#include "VorbisComment.h"

namespace qrn {

namespace {

constexpr uint8_t kInvalidBlock = 127;
constexpr size_t kBlockHeaderSize = 4;
constexpr size_t kStreamInfoSize = 34;
// Metadata blocks walked at most (files have a handful).
constexpr int kMaxBlocks = 256;

// What the metadata blocks give.
struct FlacMetadata {
  StreamInfo stream;
  uint64_t totalSamples = 0;
};

void readBlock(MediaSource& src, uint8_t type, uint64_t body, uint32_t length, FlacMetadata& m, MediaInfo& info) {
  switch (type) {
    case kFlacStreamInfo: {
      uint8_t bytes[kStreamInfoSize];
      if (length < kStreamInfoSize || !src.readExact(body, bytes, kStreamInfoSize)) break;
      ByteReader block(bytes, kStreamInfoSize);
      block.skip(10);  // block and frame size limits
      m.totalSamples = unpackFlacStreamInfo(block.be64(), m.stream);
      break;
    }
    case kFlacVorbisComment: {
      SpanReader comments(src);
      comments.add(body, length);
      readVorbisComments(comments, info, &m.stream.language);
      break;
    }
    case kFlacPicture: {
      std::vector<uint8_t> prefix = src.read(body, std::min<size_t>(length, kPicturePrefix));
      CoverInfo picture;
      if (parsePicture(prefix.data(), prefix.size(), length, picture)) offerCover(info.cover, picture);
      break;
    }
    default:
      break;
  }
}

// Walks the metadata blocks from pos; returns where the audio frames start.
uint64_t readBlocks(MediaSource& src, uint64_t pos, FlacMetadata& m, MediaInfo& info) {
  bool last = false;
  int blocks = 0;
  for (; blocks < kMaxBlocks && !last; ++blocks) {
    uint8_t header[kBlockHeaderSize];
    if (!src.readExact(pos, header, kBlockHeaderSize)) {
      info.truncated = true;
      return pos;
    }
    // Type 127 is invalid: it is how an audio frame's sync code reads.
    if ((header[0] & ~kFlacLastBlock) == kInvalidBlock) return pos;
    last = header[0] & kFlacLastBlock;
    uint32_t length = uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
    uint64_t body = pos + kBlockHeaderSize;
    // A block that runs past the end of the file: read what there is.
    if (length > src.size() - std::min(body, src.size())) info.truncated = true;
    readBlock(src, header[0] & ~kFlacLastBlock, body, length, m, info);
    pos = body + length;
  }
  if (!last) noteLeftOut(info, "metadata blocks after the first " + std::to_string(kMaxBlocks));
  return pos;
}

}  // namespace

bool flacSignature(const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "fLaC", 4) == 0; }

bool parseFlac(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  // The stream may follow an ID3v2 tag.
  uint64_t start = id3v2TagSize(probe.data(), probe.size());
  if (start == 0 && !flacSignature(probe.data(), probe.size())) return false;
  uint8_t magic[4];
  if (!src.readExact(start, magic, 4) || !flacSignature(magic, 4)) return false;
  info.container = "FLAC";
  FlacMetadata m;
  m.stream.kind = StreamKind::Audio;
  m.stream.codec = "FLAC";
  uint64_t audio = readBlocks(src, start + 4, m, info);
  // A leading ID3v2 tag adds what the Vorbis comments, read first, lack.
  if (start) readId3v2At(src, 0, info, start);
  StreamInfo& s = m.stream;
  if (s.sampleRate && m.totalSamples) {
    s.duration = double(m.totalSamples) / s.sampleRate;
    info.duration = s.duration;
    if (audio < src.size()) s.bitRate = bitRateOf(src.size() - audio, s.duration);
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
