// Sony Wave64: RIFF with GUIDs for chunk ids and 64-bit sizes. Each chunk is
// a 16-byte GUID, a 64-bit size that counts the 24-byte header too, and the
// body, padded to a multiple of 8 bytes. The fmt chunk is a WAVEFORMATEX as
// in WAV; tags come from a LIST INFO and a bext chunk where present.
#include <cstdint>
#include <cstring>
#include <vector>

#include "../Formats.h"
#include "WaveFormat.h"
#include "Chunks.h"
#include "InfoTags.h"

namespace qrn {

namespace {

constexpr size_t kGuid = 16;
constexpr uint64_t kChunkHeader = 24;
constexpr uint64_t kAlignment = 8;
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

}  // namespace

bool parseWave64(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < kFileHeader || std::memcmp(probe.data(), kRiffGuid, kGuid) != 0 ||
      !isWaveGuid(probe.data() + kGuid + 8, "wave"))
    return false;
  info.container = "Wave64";
  const uint64_t fileSize = src.size();
  uint64_t declared = ByteReader(probe.data() + kGuid, 8).le64();

  WaveFormat fmt;
  bool haveFmt = false, haveData = false, haveList = false, haveBext = false;
  uint64_t dataSize = 0, factSamples = 0;
  ChunkRef list, bext;
  uint64_t pos = kFileHeader;
  for (size_t count = 0; count < kMaxChunksPerWalk && fileSize - pos >= kChunkHeader; ++count) {
    std::vector<uint8_t> h = src.read(pos, kChunkHeader);
    if (h.size() < kChunkHeader) break;
    uint64_t size = ByteReader(h.data() + kGuid, 8).le64();
    // The size counts the header; a smaller one is damage.
    if (size < kChunkHeader) break;
    uint64_t bodySize = size - kChunkHeader;
    ChunkRef body;
    body.offset = pos + kChunkHeader;
    body.size = bodySize;
    uint64_t room = fileSize - body.offset;
    bool isData = isWaveGuid(h.data(), "data");
    if (isData && !haveData) {
      haveData = true;
      dataSize = bodySize;
      if (isUnknownSize(size)) dataSize = room;
      if (dataSize > room) {
        dataSize = room;
        info.truncated = true;
      }
      bodySize = dataSize;
    } else if (isWaveGuid(h.data(), "fmt ") && !haveFmt) {
      haveFmt = readFormatChunk(src, body, fmt);
    } else if (isWaveGuid(h.data(), "fact") && bodySize >= 8) {
      std::vector<uint8_t> b = readChunkBody(src, body, 8);
      factSamples = ByteReader(b.data(), b.size()).le64();
    } else if (std::memcmp(h.data(), kListGuid, kGuid) == 0 && !haveList) {
      std::vector<uint8_t> type = readChunkBody(src, body, 4);
      haveList = type.size() == 4 && ByteReader::loadLe32(type.data()) == fourCc("INFO");
      list = body;
    } else if (isWaveGuid(h.data(), "bext") && !haveBext) {
      bext = body;
      haveBext = true;
    }
    if (bodySize > room) {
      info.truncated = true;
      break;
    }
    uint64_t next = body.offset + bodySize;
    // Bodies are padded to a multiple of 8 bytes.
    uint64_t pad = (kAlignment - next % kAlignment) % kAlignment;
    if (pad > fileSize - next) break;
    pos = next + pad;
  }
  // The header's size counts the whole file.
  if (!isUnknownSize(declared) && declared > fileSize) info.truncated = true;
  // A LIST as in WAV (its type, then RIFF items with 32-bit sizes) before
  // bext, as in WAV.
  if (haveList) readInfoList(src, list, info);
  if (haveBext) readBext(src, bext, info);
  if (!haveFmt) return true;

  StreamInfo s = waveFormatStream(fmt);
  if (haveData) {
    s.duration = waveDuration(fmt, s, dataSize, factSamples);
    info.duration = s.duration;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
