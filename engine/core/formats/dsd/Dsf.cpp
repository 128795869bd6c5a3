// DSF: chunks whose little-endian 64-bit sizes count their own headers,
// walked by the shared chunk walker: "DSD " (the file's size and where its
// ID3v2 tag is), "fmt " (the stream) and "data". The tag sits where the
// metadata pointer says, mostly at the end of the file.
#include <cstring>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "../riff/WaveFormat.h"
#include "../tags/Id3.h"
#include "DsdRate.h"

namespace qrn {

namespace {

// The "DSD " chunk: its header, the file's size and the metadata pointer.
constexpr size_t kDsdChunkSize = 28;
// fmt's body: version, format, channel type and count, rate, bit order,
// sample count, block size, a reserved word.
constexpr size_t kFmtBody = 40;
constexpr uint32_t kFormatRaw = 0;

struct Format {
  bool found = false;
  uint32_t formatId = 0;
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint64_t samples = 0;  // per channel
};

Format readFormat(MediaSource& src, const ChunkRef& fmt) {
  Format f;
  std::vector<uint8_t> body = readChunkBody(src, fmt, kFmtBody);
  if (body.size() < kFmtBody) return f;
  ByteReader r(body.data(), body.size());
  r.skip(4);  // format version
  f.formatId = r.le32();
  r.skip(4);  // channel type
  f.channels = r.le32();
  f.rate = r.le32();
  r.skip(4);  // bit order: 1 least significant first, 8 most
  f.samples = r.le64();
  f.found = true;
  return f;
}

StreamInfo dsfStream(const Format& f) {
  StreamInfo s = dsdStream(f.formatId == kFormatRaw ? "DSD" : "DSF format " + std::to_string(f.formatId), f.rate,
                           f.channels);
  if (f.rate && f.samples) s.duration = double(f.samples) / f.rate;
  return s;
}

}  // namespace

bool dsfSignature(const uint8_t* head, size_t n) {
  return n >= kDsdChunkSize && std::memcmp(head, "DSD ", 4) == 0 && ByteReader(head + 4, 8).le64() == kDsdChunkSize;
}

bool parseDsf(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!dsfSignature(probe.data(), probe.size())) return false;
  ByteReader r(probe.data() + 12, kDsdChunkSize - 12);
  uint64_t fileSize = r.le64();
  uint64_t metadata = r.le64();
  info.container = "DSF";
  // The walk ends at the data chunk: the tag behind it is no chunk.
  ChunkWalk walk(src, kDsfChunks, 0, kToFileEnd);
  Format f;
  ChunkRef c;
  while (walk.next(c)) {
    if (c.id == fourCc("fmt ") && !f.found) f = readFormat(src, c);
    if (c.id == fourCc("data")) break;
  }
  info.truncated = walk.fileEndedEarly() || fileSize > src.size();
  noteChunkBound(walk, info);
  if (!f.found) return true;
  StreamInfo s = dsfStream(f);
  info.duration = s.duration;
  info.streams.push_back(s);
  if (metadata && metadata < src.size()) readId3v2At(src, metadata, info);
  return true;
}

}  // namespace qrn
