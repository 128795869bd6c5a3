// Sony Wave64: RIFF with GUIDs for chunk ids and 64-bit sizes. Each chunk is
// a 16-byte GUID, a 64-bit size that counts the 24-byte header too, and the
// body, padded to a multiple of 8 bytes. The fmt chunk is a WAVEFORMATEX as
// in WAV; tags come from a LIST INFO and a bext chunk where present.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "InfoTags.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

constexpr size_t kGuid = 16;
// The file header: the riff GUID, the file size, the wave GUID.
constexpr uint64_t kFileHeader = 40;
// Writers that cannot seek back (a pipe) leave one of these in the file and
// data sizes.
constexpr uint64_t kStreamedSize = 0x7FFFFFFFFFFFFFFF;
constexpr uint64_t kUnknownSize = UINT64_MAX;

bool isUnknownSize(uint64_t size) { return size == kStreamedSize || size == kUnknownSize; }

// The GUIDs of the chunks read, as they lie in the file: the RIFF name in
// its first four bytes and a fixed tail.
constexpr uint8_t kRiffGuid[kGuid] = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11,
                                      0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr uint8_t kListGuid[kGuid] = {'l', 'i', 's', 't', 0x2F, 0x91, 0xCF, 0x11,
                                      0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
// wave, fmt, fact, data and bext share this tail.
constexpr uint8_t kWaveTail[kGuid - 4] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                          0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

bool isWaveGuid(const uint8_t* guid, const char (&name)[5]) {
  return std::memcmp(guid, name, 4) == 0 && std::memcmp(guid + 4, kWaveTail, sizeof kWaveTail) == 0;
}

// What the walk finds; the tag chunks are read after it.
struct Wave64Chunks {
  WaveFormat fmt;
  bool haveFmt = false, haveData = false, haveList = false, haveBext = false;
  uint64_t dataSize = 0, factSamples = 0;
  ChunkRef list, bext;
};

void takeChunk(MediaSource& src, ChunkWalk& walk, const ChunkRef& c, Wave64Chunks& w) {
  const uint8_t* guid = c.rawId.data();
  if (isWaveGuid(guid, "data") && !w.haveData) {
    w.haveData = true;
    // Written to a pipe, the data runs to the end of the file.
    if (isUnknownSize(c.sizeField)) walk.resize(std::min(c.size, src.size() - c.offset));
    w.dataSize = std::min(c.size, src.size() - c.offset);
  } else if (isWaveGuid(guid, "fmt ") && !w.haveFmt) {
    w.haveFmt = readFormatChunk(src, c, w.fmt);
  } else if (isWaveGuid(guid, "fact") && c.size >= 8) {
    std::vector<uint8_t> b = readChunkBody(src, c, 8);
    w.factSamples = ByteReader(b.data(), b.size()).le64();
  } else if (std::memcmp(guid, kListGuid, kGuid) == 0 && !w.haveList) {
    w.haveList = c.form == fourCc("INFO");
    w.list = c;
  } else if (isWaveGuid(guid, "bext") && !w.haveBext) {
    w.bext = c;
    w.haveBext = true;
  }
}

}  // namespace

bool wave64Signature(const uint8_t* head, size_t n) {
  return n >= kFileHeader && std::memcmp(head, kRiffGuid, kGuid) == 0 && isWaveGuid(head + kGuid + 8, "wave");
}

bool parseWave64(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!wave64Signature(probe.data(), probe.size())) return false;
  info.container = "Wave64";
  // The header's size counts the whole file.
  uint64_t declared = ByteReader(probe.data() + kGuid, 8).le64();
  ChunkWalk walk(src, kWave64Chunks, kFileHeader, isUnknownSize(declared) ? kToFileEnd : declared);
  Wave64Chunks w;
  ChunkRef c;
  while (walk.next(c)) takeChunk(src, walk, c, w);
  info.truncated = walk.fileEndedEarly();
  noteChunkBound(walk, info);
  // A LIST as in WAV (its type, then RIFF items with 32-bit sizes) before
  // bext, as in WAV.
  if (w.haveList) readInfoList(src, w.list, info);
  if (w.haveBext) readBext(src, w.bext, info);
  if (!w.haveFmt) return true;

  StreamInfo s = waveFormatStream(w.fmt);
  if (w.haveData) {
    s.duration = waveDuration(w.fmt, s, w.dataSize, w.factSamples);
    info.duration = s.duration;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
