// MPEG program streams (MPEG-1 and MPEG-2 packs): the elementary streams from
// the PES packets of the head window, durations from the first and last PTS
// of each stream (tail window), and the audio delay.
#include "Formats.h"
#include "mpeg/Pes.h"
#include "mpeg/StartCodes.h"
#include "mpeg/StreamTable.h"

namespace qrn {

namespace {

constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kEndCode = 0xB9;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr size_t kMpeg2PackBytes = 14;
constexpr size_t kMpeg1PackBytes = 12;
constexpr size_t kPesPrefixBytes = 6;
constexpr uint32_t kPrivateKey = 0xBD00;
// Sub-stream header bytes before the audio data in private stream 1.
constexpr size_t kAc3SubHeader = 4;
constexpr size_t kLpcmSubHeader = 7;
constexpr uint32_t kLpcmRates[4] = {48000, 96000, 44100, 32000};
constexpr uint32_t kLpcmBits[4] = {16, 20, 24, 0};

struct PsState {
  StreamTable table;
  bool mpeg2 = false;
  bool sawPack = false;
  bool haveScr = false;
  int64_t firstScr = 0, lastScr = 0;  // 90 kHz base of the pack clocks
};

// The 33-bit base of a pack's system clock reference; MPEG-1 packs code it
// like a PES time stamp.
int64_t packScr(const uint8_t* p, bool mpeg2) {
  if (!mpeg2) return readPesTimestamp(p + 4);
  return (int64_t(p[4] >> 3 & 7) << 30) | (int64_t(p[4] & 3) << 28) | (int64_t(p[5]) << 20) |
         (int64_t(p[6] >> 3) << 15) | (int64_t(p[6] & 3) << 13) | (int64_t(p[7]) << 5) | (p[8] >> 3);
}

bool isSystemCode(uint8_t c) { return c >= kEndCode; }

// The track and the offset of its elementary data within the PES payload;
// null for streams we do not report.
EsTrack* trackFor(PsState& st, const PesHeader& pes, const uint8_t* payload, size_t size, size_t& dataAt) {
  dataAt = 0;
  uint8_t id = pes.streamId;
  if (id >= 0xC0 && id <= 0xDF) {
    EsTrack* t = st.table.find(id);
    return t ? t : st.table.add(id, EsCodec::MpegAudio);
  }
  if (id >= 0xE0 && id <= 0xEF) {
    EsTrack* t = st.table.find(id);
    return t ? t : st.table.add(id, EsCodec::MpegVideo);
  }
  if (id != kPrivateStream1 || size == 0) return nullptr;
  uint8_t sub = payload[0];
  uint32_t key = kPrivateKey | sub;
  EsTrack* t = st.table.find(key);
  if (sub >= 0x80 && sub <= 0x87) {
    dataAt = kAc3SubHeader;
    return t ? t : st.table.add(key, EsCodec::Ac3);
  }
  if (sub >= 0xA0 && sub <= 0xA7) {
    dataAt = kLpcmSubHeader;
    if (t || size < kLpcmSubHeader) return t;
    uint8_t format = payload[5];
    t = st.table.add(key, EsCodec::Lpcm);
    if (!t) return nullptr;
    t->info.sampleRate = kLpcmRates[format >> 4 & 3];
    t->info.bitDepth = kLpcmBits[format >> 6];
    t->info.channels = (format & 7) + 1u;
    t->info.bitRate = uint64_t(t->info.sampleRate) * t->info.channels * t->info.bitDepth;
    return t;
  }
  if (sub >= 0x88 && sub <= 0x8F) {
    dataAt = kAc3SubHeader;
    if (t) return t;
    t = st.table.add(key, EsCodec::Unknown);
    if (t) t->info.kind = StreamKind::Audio, t->info.codec = "DTS";
    return t;
  }
  if (sub >= 0x20 && sub <= 0x3F) {
    if (t) return t;
    t = st.table.add(key, EsCodec::Unknown);
    if (t) t->info.kind = StreamKind::Subtitle, t->info.codec = "DVD Subtitle";
    return t;
  }
  return nullptr;
}

// Walks packs and PES packets from the first pack header in data. In the
// head window streams are created and their bytes kept; in the tail window
// only time stamps of known streams are taken. Returns false when no pack
// header was found.
bool walk(PsState& st, const uint8_t* data, size_t size, bool head, bool& truncated) {
  size_t pos = findStartCode(data, size, 0, kPackStart);
  if (pos == size) return false;
  while (pos < size) {
    if (size - pos < 4 || data[pos] != 0 || data[pos + 1] != 0 || data[pos + 2] != 1 || !isSystemCode(data[pos + 3])) {
      // Lost sync (damage): look for the next start code.
      size_t next = findStartPrefix(data, size, pos + 1);
      pos = next;
      continue;
    }
    uint8_t code = data[pos + 3];
    if (code == kEndCode) {
      pos += 4;
      continue;
    }
    if (code == kPackStart) {
      if (size - pos < kMpeg1PackBytes) break;
      uint8_t mark = data[pos + 4];
      size_t len;
      if ((mark & 0xC0) == 0x40) {
        if (size - pos < kMpeg2PackBytes) break;
        len = kMpeg2PackBytes + (data[pos + 13] & 7);
        st.mpeg2 = true;
      } else if ((mark & 0xF0) == 0x20) {
        len = kMpeg1PackBytes;
      } else {
        pos += 4;
        continue;
      }
      int64_t scr = packScr(data + pos, (mark & 0xC0) == 0x40);
      if (!st.haveScr) st.firstScr = scr;
      st.lastScr = scr;
      st.haveScr = true;
      st.sawPack = true;
      pos += len;
      continue;
    }
    if (size - pos < kPesPrefixBytes) break;
    size_t packetEnd = pos + kPesPrefixBytes + (size_t(data[pos + 4]) << 8 | data[pos + 5]);
    if (packetEnd > size) {
      if (head) truncated = true;
      packetEnd = size;
    }
    PesHeader pes;
    if (parsePesHeader(data + pos, packetEnd - pos, pes) && pes.payloadOffset <= packetEnd - pos) {
      const uint8_t* payload = data + pos + pes.payloadOffset;
      size_t payloadSize = packetEnd - pos - pes.payloadOffset;
      size_t dataAt = 0;
      EsTrack* t = head ? trackFor(st, pes, payload, payloadSize, dataAt) : nullptr;
      if (!head) {
        uint32_t key = pes.streamId == kPrivateStream1 && payloadSize ? (kPrivateKey | payload[0]) : pes.streamId;
        t = st.table.find(key);
        if (t) dataAt = t->codec == EsCodec::Lpcm ? kLpcmSubHeader : (pes.streamId == kPrivateStream1 ? kAc3SubHeader : 0);
      }
      if (t && dataAt <= payloadSize) {
        st.table.addPacket(*t, pes.hasPts, pes.pts, payloadSize - dataAt);
        if (head) st.table.addPayload(*t, payload + dataAt, payloadSize - dataAt, pes.hasPts, pes.pts);
      }
    }
    pos = packetEnd;
  }
  return true;
}

}  // namespace

bool parseMpegPs(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || probe[0] != 0 || probe[1] != 0 || probe[2] != 1 || probe[3] != kPackStart) return false;
  const auto& head = src.head();
  // A program stream opens with a pack header.
  if (head.size() < kMpeg1PackBytes || head[0] != 0 || head[1] != 0 || head[2] != 1 || head[3] != kPackStart)
    return false;
  PsState st;
  bool truncated = false;
  walk(st, head.data(), head.size(), true, truncated);
  if (!st.sawPack) return false;
  if (src.size() > head.size()) {
    std::vector<uint8_t> tail = src.tail();
    walk(st, tail.data(), tail.size(), false, truncated);
  }
  info.container = st.mpeg2 ? "MPEG-2 PS" : "MPEG-1 PS";
  // A packet cut by the end of the head window is not damage.
  info.truncated = truncated && src.size() <= head.size();
  st.table.finish(flags, info);
  // Without time stamps the pack clocks still span the file.
  if (info.duration < 0 && st.haveScr && ptsDifference(st.firstScr, st.lastScr) > 0)
    info.duration = double(ptsDifference(st.firstScr, st.lastScr)) / kPtsClock;
  return true;
}

}  // namespace qrn
