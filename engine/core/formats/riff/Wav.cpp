// WAV: RIFF/WAVE, RF64 and BW64 (64-bit sizes in a ds64 chunk), with
// WAVE_FORMAT_EXTENSIBLE. Chunk headers are walked through the whole file by
// positioned reads, so large chunks before the data and tags after it are
// found; tags come from an ID3v2 chunk, LIST INFO and bext.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "../Formats.h"
#include "../tags/Id3.h"
#include "WaveFormat.h"
#include "Chunks.h"
#include "InfoTags.h"

namespace qrn {

namespace {

// Bodies read whole; larger ones are read up to these sizes.
constexpr size_t kMaxDs64Chunk = 1024;
// An id3 chunk is read in a first window, which holds the text frames
// before the padding of most tags; only when the window ends inside frames
// (a picture, say) is more of it read.
constexpr size_t kId3Window = 16 * 1024;
constexpr size_t kMaxId3Chunk = 256 * 1024;
// Zero bytes at the end of the window that mark it as inside the padding.
constexpr size_t kId3PaddingRun = 16;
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

// Where the tag chunks lie; read after the walk in order of richness.
struct TagChunks {
  ChunkRef id3, info, bext;
  bool haveId3 = false, haveInfo = false, haveBext = false;
};

bool endsInPadding(const std::vector<uint8_t>& tag) {
  if (tag.size() < kId3PaddingRun) return false;
  return std::all_of(tag.end() - kId3PaddingRun, tag.end(), [](uint8_t b) { return b == 0; });
}

void readTags(MediaSource& src, const TagChunks& t, MediaInfo& info) {
  if (t.haveId3) {
    std::vector<uint8_t> tag = readChunkBody(src, t.id3, kId3Window);
    if (tag.size() == kId3Window && !endsInPadding(tag)) tag = readChunkBody(src, t.id3, kMaxId3Chunk);
    readId3v2(tag.data(), tag.size(), info);
  }
  if (t.haveInfo) readInfoList(src, t.info, info);
  if (t.haveBext) readBext(src, t.bext, info);
}

}  // namespace

bool parseWav(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < kRiffHeader || std::memcmp(probe.data() + 8, "WAVE", 4) != 0) return false;
  ByteReader r(probe.data(), probe.size());
  uint32_t riff = r.le32();
  uint32_t riffSize = r.le32();
  bool rf64 = riff == fourCc("RF64") || riff == fourCc("BW64");
  if (riff != fourCc("RIFF") && !rf64) return false;
  info.container = rf64 ? "RF64" : "WAV";

  // An unknown size (streaming writers, RF64 before its ds64) means the
  // whole file.
  uint64_t end = riffSize == kUnknownChunkSize ? src.size() : kRiffSizeEnd + riffSize;
  ChunkWalk walk(src, kRiffHeader, end, true);
  WaveFormat fmt;
  bool haveFmt = false, haveData = false, haveDs64 = false;
  Ds64 ds64;
  uint64_t factSamples = 0, dataSize = 0, dataOffset = 0;
  TagChunks tags;
  ChunkRef c;
  while (walk.next(c)) {
    if (rf64 && c.size == kUnknownChunkSize) {
      // RF64: the real size is in ds64 (data) or in its table.
      uint64_t size = c.size;
      if (c.id == fourCc("data") && haveDs64) size = ds64.dataSize;
      for (const auto& [id, tableSize] : ds64.table)
        if (id == c.id) size = tableSize;
      walk.resize(size);
      c.size = size;
    }
    if (c.id == fourCc("ds64") && !haveDs64) {
      haveDs64 = c.size >= kDs64Fixed;
      ds64 = readDs64(readChunkBody(src, c, kMaxDs64Chunk));
      if (rf64 && riffSize == kUnknownChunkSize && ds64.riffSize && ds64.riffSize <= UINT64_MAX - kRiffSizeEnd)
        walk.setEnd(kRiffSizeEnd + ds64.riffSize);
    } else if (c.id == fourCc("fmt ") && !haveFmt) {
      haveFmt = readFormatChunk(src, c, fmt);
    } else if (c.id == fourCc("fact") && c.size >= 4) {
      std::vector<uint8_t> body = readChunkBody(src, c, 4);
      if (body.size() == 4) factSamples = ByteReader::loadLe32(body.data());
    } else if (c.id == fourCc("data") && !haveData) {
      haveData = true;
      dataOffset = c.offset;
      dataSize = c.size;
      if (dataSize == kUnknownChunkSize) {
        // Written to a pipe: the data runs to the end of the file.
        dataSize = src.size() - c.offset;
        walk.resize(dataSize);
      }
    } else if (c.id == fourCc("LIST") && c.form == fourCc("INFO") && !tags.haveInfo) {
      tags.info = c;
      tags.haveInfo = true;
    } else if ((c.id == fourCc("id3 ") || c.id == fourCc("ID3 ")) && !tags.haveId3) {
      tags.id3 = c;
      tags.haveId3 = true;
    } else if (c.id == fourCc("bext") && !tags.haveBext) {
      tags.bext = c;
      tags.haveBext = true;
    }
  }
  info.truncated = walk.fileEndedEarly();
  readTags(src, tags, info);
  if (!haveFmt) return true;

  StreamInfo s = waveFormatStream(fmt);
  if (haveData) {
    // The data chunk may claim more than the file holds.
    uint64_t present = src.size() - dataOffset;
    if (dataSize > present) {
      dataSize = present;
      info.truncated = true;
    }
    uint64_t samples = rf64 && ds64.sampleCount ? ds64.sampleCount : factSamples;
    s.duration = waveDuration(fmt, s, dataSize, samples);
    info.duration = s.duration;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
