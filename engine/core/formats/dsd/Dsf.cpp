// DSF: three chunks whose little-endian 64-bit sizes count their own
// headers: "DSD " (the file's size and where its ID3v2 tag is), "fmt " (the
// stream) and "data". The tag sits where the metadata pointer says, mostly
// at the end of the file.
#include <cstring>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../Formats.h"
#include "../tags/Id3.h"
#include "DsdRate.h"

namespace qrn {

namespace {

constexpr size_t kChunkHeader = 12;
constexpr uint64_t kDsdChunkSize = 28;
// Room a later "DSD " chunk may take before "fmt ".
constexpr uint64_t kMaxDsdChunkSize = 1024;
constexpr size_t kFmtChunkSize = 52;
constexpr uint32_t kFormatRaw = 0;

struct Format {
  uint32_t formatId = 0;
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint64_t samples = 0;  // per channel
};

bool readFormat(MediaSource& src, uint64_t at, Format& f, uint64_t& chunkSize) {
  uint8_t fmt[kFmtChunkSize];
  if (!src.readExact(at, fmt, sizeof fmt) || std::memcmp(fmt, "fmt ", 4) != 0) return false;
  ByteReader r(fmt + 4, sizeof fmt - 4);
  chunkSize = r.le64();
  r.skip(4);  // format version
  f.formatId = r.le32();
  r.skip(4);  // channel type
  f.channels = r.le32();
  f.rate = r.le32();
  r.skip(4);  // bit order: 1 least significant first, 8 most
  f.samples = r.le64();
  return chunkSize >= kFmtChunkSize;
}

StreamInfo dsfStream(const Format& f) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = f.formatId == kFormatRaw ? "DSD" : "DSF format " + std::to_string(f.formatId);
  setDsdRate(s, f.rate);
  s.channels = f.channels;
  if (f.rate && f.samples) s.duration = double(f.samples) / f.rate;
  s.bitRate = uint64_t(f.rate) * f.channels;
  return s;
}

}  // namespace

bool parseDsf(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  ByteReader r(probe.data(), probe.size());
  if (probe.size() < kDsdChunkSize || std::memcmp(probe.data(), "DSD ", 4) != 0) return false;
  r.skip(4);
  uint64_t dsdSize = r.le64();
  uint64_t fileSize = r.le64();
  uint64_t metadata = r.le64();
  if (dsdSize < kDsdChunkSize || dsdSize > kMaxDsdChunkSize) return false;
  info.container = "DSF";
  info.truncated = fileSize > src.size();
  Format f;
  uint64_t fmtSize = 0;
  if (!readFormat(src, dsdSize, f, fmtSize)) {
    info.truncated = dsdSize + kFmtChunkSize > src.size();
    return true;
  }
  // The data chunk, its size counting its header.
  uint8_t data[kChunkHeader];
  uint64_t dataAt = dsdSize + fmtSize;
  if (fmtSize > src.size() || !src.readExact(dataAt, data, sizeof data)) {
    info.truncated = true;
  } else if (std::memcmp(data, "data", 4) == 0) {
    uint64_t dataSize = ByteReader(data + 4, 8).le64();
    if (dataSize > src.size() - dataAt) info.truncated = true;
  }
  StreamInfo s = dsfStream(f);
  info.duration = s.duration;
  info.streams.push_back(s);
  if (metadata && metadata < src.size()) readId3v2At(src, metadata, info);
  return true;
}

}  // namespace qrn
