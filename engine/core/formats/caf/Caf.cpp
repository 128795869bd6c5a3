// Apple CAF: the chunks (64-bit sizes) are walked by positioned reads of
// their headers, so the audio data is stepped over by its size to reach a
// packet table or an info chunk behind it. desc gives the stream, pakt the
// frame count of compressed data, data the size of the audio, info the tags.
#include <algorithm>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../common/BigEndianCode.h"
#include "../Formats.h"
#include "Description.h"
#include "Info.h"

namespace qrn {

namespace {

constexpr size_t kFileHeader = 8;
constexpr size_t kChunkHeader = 12;
constexpr uint16_t kVersion = 1;
// Chunk headers visited at most; real files have a handful.
constexpr int kMaxChunks = 1024;
// The data chunk opens with an edit count before the audio.
constexpr uint64_t kEditCount = 4;
// A data chunk of this size runs to the end of the file (a streamed file).
constexpr int64_t kToTheEnd = -1;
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

}  // namespace

bool parseCaf(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  ByteReader header(probe.data(), probe.size());
  if (header.be32() != bigEndianCode("caff")) return false;
  uint16_t version = header.be16();
  if (header.failed() || version != kVersion) return false;
  info.container = "CAF";

  const uint64_t fileSize = src.size();
  CafDescription desc;
  bool haveDesc = false;
  PacketTable pakt;
  AudioData data;
  uint64_t pos = kFileHeader;
  for (int i = 0; i < kMaxChunks && pos <= fileSize && kChunkHeader <= fileSize - pos; ++i) {
    uint8_t h[kChunkHeader];
    if (!src.readExact(pos, h, kChunkHeader)) break;
    ByteReader hr(h, kChunkHeader);
    uint32_t type = hr.be32();
    int64_t signedSize = static_cast<int64_t>(hr.be64());
    uint64_t body = pos + kChunkHeader;
    if (type == bigEndianCode("data") && signedSize == kToTheEnd) {
      // Only the last chunk may run to the end: nothing follows it.
      data.found = true;
      uint64_t rest = fileSize - body;
      data.bytes = rest > kEditCount ? rest - kEditCount : 0;
      break;
    }
    // Other negative sizes are damage: the walk cannot go on.
    if (signedSize < 0) break;
    uint64_t size = static_cast<uint64_t>(signedSize);
    bool cut = size > fileSize - body;
    // The first bytes of the body, at most cap of them.
    auto bodyBytes = [&](size_t cap) { return src.read(body, static_cast<size_t>(std::min<uint64_t>(size, cap))); };

    if (type == bigEndianCode("desc") && !haveDesc) {
      auto bytes = bodyBytes(kCafDescriptionSize);
      haveDesc = readCafDescription(ByteReader(bytes.data(), bytes.size()), desc);
    } else if (type == bigEndianCode("pakt") && !pakt.found) {
      readPacketTable(bodyBytes(kPacketTableHeader), pakt);
    } else if (type == bigEndianCode("data") && !data.found) {
      data.found = true;
      uint64_t present = std::min(size, fileSize - body);
      data.bytes = present > kEditCount ? present - kEditCount : 0;
    } else if (type == bigEndianCode("info")) {
      auto bytes = bodyBytes(kMaxInfoChunk);
      readCafInfo(bytes.data(), bytes.size(), bytes.size() == size, info);
    }
    if (cut) {
      info.truncated = true;
      break;
    }
    pos = body + size;
  }

  if (!haveDesc) return true;
  StreamInfo s = audioStream(desc, pakt, data);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
