// FLAC: the metadata blocks walked by their headers: STREAMINFO for the audio
// fields and duration, Vorbis comments as tags, a PICTURE block as the
// cover; padding, seek tables and pictures are stepped over by their sizes.
#include <algorithm>
#include <cstring>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../codec/FlacStreamInfo.h"
#include "FlacPicture.h"
#include "../Formats.h"
#include "../tags/Id3.h"
#include "../common/SpanReader.h"
#include "VorbisComment.h"

namespace qrn {

namespace {

constexpr uint8_t kInvalidBlock = 127;
constexpr size_t kBlockHeaderSize = 4;
constexpr size_t kStreamInfoSize = 34;
// Metadata blocks walked at most (files have a handful).
constexpr int kMaxBlocks = 256;

}  // namespace

bool parseFlac(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || (std::memcmp(probe.data(), "fLaC", 4) != 0 && std::memcmp(probe.data(), "ID3", 3) != 0))
    return false;
  uint64_t start = id3v2TagSize(probe.data(), probe.size());
  uint8_t magic[4];
  if (!src.readExact(start, magic, 4) || std::memcmp(magic, "fLaC", 4) != 0) return false;
  info.container = "FLAC";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "FLAC";
  uint64_t totalSamples = 0;
  CoverPicker covers;
  uint64_t pos = start + 4;
  bool last = false;
  for (int i = 0; i < kMaxBlocks && !last; ++i) {
    uint8_t header[kBlockHeaderSize];
    if (!src.readExact(pos, header, kBlockHeaderSize)) {
      info.truncated = true;
      break;
    }
    // Type 127 is invalid: it is how an audio frame's sync code reads.
    if ((header[0] & ~kFlacLastBlock) == kInvalidBlock) break;
    last = header[0] & kFlacLastBlock;
    uint32_t length = uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
    uint64_t body = pos + kBlockHeaderSize;
    // A block that runs past the end of the file: read what there is.
    if (length > src.size() - std::min(body, src.size())) info.truncated = true;
    switch (header[0] & ~kFlacLastBlock) {
      case kFlacStreamInfo: {
        uint8_t bytes[kStreamInfoSize];
        if (length < kStreamInfoSize || !src.readExact(body, bytes, kStreamInfoSize)) break;
        ByteReader block(bytes, kStreamInfoSize);
        block.skip(10);  // block and frame size limits
        totalSamples = unpackFlacStreamInfo(block.be64(), s);
        break;
      }
      case kFlacVorbisComment: {
        SpanReader comments(src);
        comments.add(body, length);
        readVorbisComments(comments, info, covers, &s.language);
        break;
      }
      case kFlacPicture: {
        std::vector<uint8_t> prefix = src.read(body, std::min<size_t>(length, kPicturePrefix));
        Picture picture;
        if (parsePicture(prefix.data(), prefix.size(), length, picture)) covers.offer(info, picture);
        break;
      }
      default:
        break;
    }
    pos = body + length;
  }
  if (s.sampleRate && totalSamples) {
    s.duration = double(totalSamples) / s.sampleRate;
    info.duration = s.duration;
    if (pos < src.size()) s.bitRate = bitRateOf(src.size() - pos, s.duration);
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
