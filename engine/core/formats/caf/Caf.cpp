// Apple CAF: the chunks (64-bit sizes) are walked by positioned reads of
// their headers, so the audio data is stepped over by its size to reach a
// packet table or an info chunk behind it. desc gives the stream, pakt the
// frame count of compressed data, data the size of the audio, info the tags.
#include <algorithm>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../common/BigEndianCode.h"
#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "Description.h"
#include "Info.h"

namespace qrn {

namespace {

constexpr size_t kFileHeader = 8;
constexpr uint16_t kVersion = 1;
// The data chunk opens with an edit count before the audio.
constexpr uint64_t kEditCount = 4;
// A data chunk of this size (-1) runs to the end of the file (a streamed
// file).
constexpr uint64_t kToTheEnd = UINT64_MAX;
// The packet table's header: packets, valid frames, priming and remainder
// frames; the packet sizes after it are not needed.
constexpr size_t kPacketTableHeader = 24;
// Most bytes read of an info chunk.
constexpr size_t kMaxInfoChunk = 16 * 1024;

struct PacketTable {
  bool found = false;
  int64_t packets = 0;
  int64_t validFrames = 0;
};

struct AudioData {
  bool found = false;
  uint64_t bytes = 0;   // audio present in the file, edit count left out
};

void readPacketTable(const std::vector<uint8_t>& body, PacketTable& out) {
  if (body.size() < kPacketTableHeader) return;
  ByteReader r(body.data(), body.size());
  out.packets = static_cast<int64_t>(r.be64());
  out.validFrames = static_cast<int64_t>(r.be64());
  out.found = true;
}

StreamInfo audioStream(const CafDescription& desc, const PacketTable& pakt, const AudioData& data) {
  StreamInfo s = cafStream(desc);
  // Frames as a double: a damaged header's counts may not fit 64 bits when
  // multiplied.
  double frames = 0;
  bool constant = desc.bytesPerPacket && desc.framesPerPacket;
  if (pakt.found && pakt.validFrames > 0)
    frames = double(pakt.validFrames);
  else if (constant && data.found)
    frames = double(data.bytes / desc.bytesPerPacket) * desc.framesPerPacket;
  else if (pakt.found && pakt.packets > 0 && desc.framesPerPacket)
    frames = double(pakt.packets) * desc.framesPerPacket;
  if (s.sampleRate && frames > 0) s.duration = frames / desc.sampleRate;
  if (s.sampleRate && constant)
    s.bitRate = bitRateOf(desc.bytesPerPacket, desc.framesPerPacket / desc.sampleRate);
  else if (data.found && s.duration > 0)
    s.bitRate = bitRateOf(data.bytes, s.duration);
  return s;
}

// What the walk over the chunks finds.
struct CafChunks {
  CafDescription desc;
  bool haveDesc = false;
  PacketTable pakt;
  AudioData data;
};

void readData(MediaSource& src, ChunkWalk& walk, const ChunkRef& c, AudioData& data) {
  uint64_t present = std::min(c.size, src.size() - c.offset);
  // Only the last chunk may run to the end: nothing follows it.
  if (c.sizeField == kToTheEnd) walk.resize(present);
  data.found = true;
  data.bytes = present > kEditCount ? present - kEditCount : 0;
}

void takeChunk(MediaSource& src, ChunkWalk& walk, const ChunkRef& c, CafChunks& f, MediaInfo& info) {
  if (c.id == bigEndianCode("desc") && !f.haveDesc) {
    auto bytes = readChunkBody(src, c, kCafDescriptionSize);
    f.haveDesc = readCafDescription(ByteReader(bytes.data(), bytes.size()), f.desc);
  } else if (c.id == bigEndianCode("pakt") && !f.pakt.found) {
    readPacketTable(readChunkBody(src, c, kPacketTableHeader), f.pakt);
  } else if (c.id == bigEndianCode("data") && !f.data.found) {
    readData(src, walk, c, f.data);
  } else if (c.id == bigEndianCode("info")) {
    auto bytes = readChunkBody(src, c, kMaxInfoChunk);
    readCafInfo(bytes.data(), bytes.size(), bytes.size() == c.size, info);
    if (c.size > kMaxInfoChunk)
      noteLeftOut(info, "info entries past the first " + std::to_string(kMaxInfoChunk / 1024) + " KiB");
  }
}

}  // namespace

bool cafSignature(const uint8_t* head, size_t n) {
  return n >= 6 && ByteReader::loadBe32(head) == bigEndianCode("caff") && (head[4] << 8 | head[5]) == kVersion;
}

bool parseCaf(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!cafSignature(probe.data(), probe.size())) return false;
  info.container = "CAF";

  CafChunks f;
  ChunkWalk walk(src, kCafChunks, kFileHeader, kToFileEnd);
  ChunkRef c;
  while (walk.next(c)) {
    // Sizes are signed: a negative one other than the data's -1 is damage.
    bool toTheEnd = c.id == bigEndianCode("data") && c.sizeField == kToTheEnd;
    if (static_cast<int64_t>(c.sizeField) < 0 && !toTheEnd) {
      walk.abandonLast();
      break;
    }
    takeChunk(src, walk, c, f, info);
  }
  info.truncated = walk.fileEndedEarly();
  noteChunkBound(walk, info);

  if (!f.haveDesc) return true;
  StreamInfo s = audioStream(f.desc, f.pakt, f.data);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
