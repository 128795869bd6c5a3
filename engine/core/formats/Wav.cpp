// WAV: RIFF/WAVE, RF64 and BW64 (64-bit sizes in a ds64 chunk), with
// WAVE_FORMAT_EXTENSIBLE and LIST/INFO tags.
#include <cstring>

#include "Formats.h"
#include "Riff.h"
#include "../Tags.h"

namespace qrn {

namespace {

// RF64 writes this in 32-bit size fields whose real value is in ds64.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;

const char* infoTagName(uint32_t id) {
  switch (id) {
    case fourCc("INAM"): return "title";
    case fourCc("IART"): return "artist";
    case fourCc("IPRD"): return "album";
    case fourCc("ICMT"): return "comment";
    case fourCc("ICRD"): return "date";
    case fourCc("IGNR"): return "genre";
    case fourCc("ISFT"): return "encoder";
    case fourCc("ITRK"): return "track";
    default: return nullptr;
  }
}

void readInfoList(ByteReader list, MediaInfo& info) {
  if (list.le32() != fourCc("INFO")) return;
  RiffChunk item;
  while (nextRiffChunk(list, item)) {
    const char* name = infoTagName(item.id);
    if (!name) continue;
    std::string value(reinterpret_cast<const char*>(item.body.data()), item.body.size());
    // Values are zero-terminated inside the chunk.
    value = value.substr(0, value.find('\0'));
    addTag(info, name, value);
  }
}

}  // namespace

bool parseWav(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 12 || std::memcmp(probe.data() + 8, "WAVE", 4) != 0) return false;
  const auto& head = src.head();
  ByteReader r(head.data(), head.size());
  uint32_t riff = r.le32();
  r.skip(4);
  if (r.le32() != fourCc("WAVE") || r.failed()) return false;
  bool rf64 = riff == fourCc("RF64") || riff == fourCc("BW64");
  if (riff != fourCc("RIFF") && !rf64) return false;
  info.container = rf64 ? "RF64" : "WAV";

  WaveFormat fmt;
  bool haveFmt = false;
  uint64_t ds64DataSize = 0, ds64Samples = 0, factSamples = 0;
  uint64_t dataSize = 0, dataOffset = 0;
  bool haveData = false;
  RiffChunk c;
  while (!haveData && nextRiffChunk(r, c)) {
    if (c.id == fourCc("ds64")) {
      c.body.skip(8);  // RIFF size
      ds64DataSize = c.body.le64();
      ds64Samples = c.body.le64();
    } else if (c.id == fourCc("fmt ")) {
      haveFmt = readWaveFormat(c.body, fmt);
    } else if (c.id == fourCc("fact")) {
      factSamples = c.body.le32();
    } else if (c.id == fourCc("LIST")) {
      readInfoList(c.body, info);
    } else if (c.id == fourCc("data")) {
      haveData = true;
      dataOffset = c.body.data() - head.data();
      dataSize = (rf64 && c.size == kSizeInDs64) ? ds64DataSize : c.size;
    }
  }
  if (!haveFmt) {
    info.truncated = true;
    return true;
  }
  StreamInfo s = waveFormatStream(fmt);
  if (haveData) {
    // The data chunk may claim more than the file holds.
    uint64_t present = src.size() - dataOffset;
    if (dataSize > present) {
      dataSize = present;
      info.truncated = true;
    }
    uint64_t samples = rf64 && ds64Samples ? ds64Samples : factSamples;
    bool pcmLike = fmt.blockAlign && s.bitDepth;
    if (pcmLike && fmt.sampleRate)
      s.duration = double(dataSize / fmt.blockAlign) / fmt.sampleRate;
    else if (samples && fmt.sampleRate)
      s.duration = double(samples) / fmt.sampleRate;
    else if (fmt.byteRate)
      s.duration = double(dataSize) / fmt.byteRate;
    info.duration = s.duration;
  } else {
    info.truncated = true;
  }
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
