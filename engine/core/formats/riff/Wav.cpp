// WAV: RIFF/WAVE, RF64 and BW64 (64-bit sizes in a ds64 chunk), with
// WAVE_FORMAT_EXTENSIBLE. Chunk headers are walked through the whole file by
// positioned reads, so large chunks before the data and tags after it are
// found; tags come from an ID3v2 chunk, LIST INFO and bext.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "../tags/Id3.h"
#include "InfoTags.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

// Bodies read whole; larger ones are read up to these sizes.
constexpr size_t kMaxDs64Chunk = 1024;
// ds64 fields before its table: RIFF size, data size, sample count, table
// length; each table entry is a chunk id and its 64-bit size.
constexpr size_t kDs64Fixed = 28;
constexpr size_t kDs64Entry = 12;
// The RIFF header: id and size, then the form type.
constexpr uint64_t kRiffSizeEnd = 8;
constexpr uint64_t kRiffHeader = 12;

struct Ds64 {
  uint64_t riffSize = 0, dataSize = 0, sampleCount = 0;
  std::vector<std::pair<uint32_t, uint64_t>> table;  // other chunks' sizes
};

Ds64 readDs64(const std::vector<uint8_t>& body) {
  Ds64 d;
  ByteReader r(body.data(), body.size());
  d.riffSize = r.le64();
  d.dataSize = r.le64();
  d.sampleCount = r.le64();
  uint32_t entries = r.le32();
  // The table is read as far as it lies within what was read.
  while (entries-- > 0 && r.has(kDs64Entry)) {
    uint32_t id = r.le32();
    d.table.emplace_back(id, r.le64());
  }
  return d;
}

// What the walk over the WAVE chunks finds; tag chunks are read after it in
// order of richness.
struct WaveChunks {
  bool rf64 = false;
  uint32_t riffSize = 0;
  WaveFormat fmt;
  bool haveFmt = false, haveData = false, haveDs64 = false;
  Ds64 ds64;
  uint64_t factSamples = 0, dataSize = 0, dataOffset = 0;
  ChunkRef id3, info, bext;
  bool haveId3 = false, haveInfo = false, haveBext = false;
};

void readTags(MediaSource& src, const WaveChunks& w, MediaInfo& info) {
  if (w.haveId3) readId3v2At(src, w.id3.offset, info, w.id3.offset + w.id3.size);
  if (w.haveInfo) readInfoList(src, w.info, info);
  if (w.haveBext) readBext(src, w.bext, info);
}

// RF64: a chunk whose 32-bit size is unknown has its real size in ds64
// (data) or in its table.
void applyDs64Size(ChunkWalk& walk, ChunkRef& c, const WaveChunks& w) {
  if (!w.rf64 || c.sizeField != kUnknownChunkSize) return;
  uint64_t size = c.size;
  if (c.id == fourCc("data") && w.haveDs64) size = w.ds64.dataSize;
  for (const auto& [id, tableSize] : w.ds64.table)
    if (id == c.id) size = tableSize;
  walk.resize(size);
  c.size = size;
}

// Takes the sizes and stream facts of one chunk; tag chunks are only noted.
void takeChunk(MediaSource& src, ChunkWalk& walk, const ChunkRef& c, WaveChunks& w) {
  if (c.id == fourCc("ds64") && !w.haveDs64) {
    w.haveDs64 = c.size >= kDs64Fixed;
    w.ds64 = readDs64(readChunkBody(src, c, kMaxDs64Chunk));
    if (w.rf64 && w.riffSize == kUnknownChunkSize && w.ds64.riffSize && w.ds64.riffSize <= UINT64_MAX - kRiffSizeEnd)
      walk.setEnd(kRiffSizeEnd + w.ds64.riffSize);
  } else if (c.id == fourCc("fmt ") && !w.haveFmt) {
    w.haveFmt = readFormatChunk(src, c, w.fmt);
  } else if (c.id == fourCc("fact") && c.size >= 4) {
    std::vector<uint8_t> body = readChunkBody(src, c, 4);
    if (body.size() == 4) w.factSamples = ByteReader::loadLe32(body.data());
  } else if (c.id == fourCc("data") && !w.haveData) {
    w.haveData = true;
    w.dataOffset = c.offset;
    w.dataSize = c.size;
    if (c.sizeField == kUnknownChunkSize && !w.rf64) {
      // Written to a pipe: the data runs to the end of the file.
      w.dataSize = src.size() - c.offset;
      walk.resize(w.dataSize);
    }
  } else if (c.id == fourCc("LIST") && c.form == fourCc("INFO") && !w.haveInfo) {
    w.info = c;
    w.haveInfo = true;
  } else if ((c.id == fourCc("id3 ") || c.id == fourCc("ID3 ")) && !w.haveId3) {
    w.id3 = c;
    w.haveId3 = true;
  } else if (c.id == fourCc("bext") && !w.haveBext) {
    w.bext = c;
    w.haveBext = true;
  }
}

StreamInfo dataStream(MediaSource& src, WaveChunks& w, MediaInfo& info) {
  StreamInfo s = waveFormatStream(w.fmt);
  if (!w.haveData) return s;
  // The data chunk may claim more than the file holds.
  uint64_t present = src.size() - w.dataOffset;
  if (w.dataSize > present) {
    w.dataSize = present;
    info.truncated = true;
  }
  uint64_t samples = w.rf64 && w.ds64.sampleCount ? w.ds64.sampleCount : w.factSamples;
  s.duration = waveDuration(w.fmt, s, w.dataSize, samples);
  info.duration = s.duration;
  return s;
}

}  // namespace

bool wavSignature(const uint8_t* head, size_t n) {
  if (n < kRiffHeader || ByteReader::loadLe32(head + 8) != fourCc("WAVE")) return false;
  uint32_t riff = ByteReader::loadLe32(head);
  return riff == fourCc("RIFF") || riff == fourCc("RF64") || riff == fourCc("BW64");
}

bool parseWav(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!wavSignature(probe.data(), probe.size())) return false;
  ByteReader r(probe.data(), probe.size());
  uint32_t riff = r.le32();
  WaveChunks w;
  w.riffSize = r.le32();
  w.rf64 = riff != fourCc("RIFF");
  info.container = w.rf64 ? "RF64" : "WAV";

  // An unknown size (streaming writers, RF64 before its ds64) means the
  // whole file.
  uint64_t end = w.riffSize == kUnknownChunkSize ? src.size() : kRiffSizeEnd + w.riffSize;
  ChunkWalk walk(src, kRiffChunks, kRiffHeader, end, true);
  ChunkRef c;
  while (walk.next(c)) {
    applyDs64Size(walk, c, w);
    takeChunk(src, walk, c, w);
  }
  info.truncated = walk.fileEndedEarly();
  noteChunkBound(walk, info);
  readTags(src, w, info);
  if (w.haveFmt) info.streams.push_back(dataStream(src, w, info));
  return true;
}

}  // namespace qrn
