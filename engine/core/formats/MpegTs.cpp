// MPEG transport streams (188-byte packets, and 192-byte M2TS packets with a
// 4-byte time code first): PAT and PMT for the streams, their first bytes for
// parameters, PTS from the head and tail windows for durations, and the
// audio delay.
#include "Formats.h"
#include "mpeg/Pes.h"
#include "mpeg/StreamTable.h"

namespace qrn {

namespace {

constexpr size_t kTsPacket = 188;
constexpr size_t kM2tsPacket = 192;
constexpr size_t kM2tsPrefix = kM2tsPacket - kTsPacket;
constexpr uint8_t kSyncByte = 0x47;
// Consecutive sync bytes that make a packet size believable.
constexpr size_t kSyncPackets = 5;
constexpr uint16_t kPatPid = 0;
constexpr uint16_t kNullPid = 0x1FFF;
constexpr uint8_t kPatTable = 0x00;
constexpr uint8_t kPmtTable = 0x02;
constexpr size_t kMaxPmtPids = 16;
constexpr size_t kSectionHeader = 8;
constexpr size_t kCrcBytes = 4;
constexpr uint8_t kRegistrationDescriptor = 0x05;
constexpr uint8_t kAc3Descriptor = 0x6A;
constexpr uint8_t kEac3Descriptor = 0x7A;
constexpr uint8_t kPrivatePes = 0x06;

struct TsState {
  StreamTable table;
  uint16_t pmtPids[kMaxPmtPids] = {};
  size_t pmtCount = 0;
  bool havePcr = false;
  int64_t firstPcr = 0, lastPcr = 0;
};

struct Sync {
  size_t offset = 0;       // of the first packet, including an M2TS prefix
  size_t packetSize = 0;   // 0 = no sync
};

// Looks for kSyncPackets sync bytes (or as many as the data holds, at least
// two) one packet apart, starting before maxStart.
Sync findSync(const uint8_t* data, size_t size, size_t maxStart) {
  for (size_t ps : {kTsPacket, kM2tsPacket}) {
    size_t prefix = ps == kM2tsPacket ? kM2tsPrefix : 0;
    for (size_t o = 0; o < maxStart && size > o + prefix && size - o - prefix >= kTsPacket; ++o) {
      if (data[o + prefix] != kSyncByte) continue;
      size_t fit = (size - o - prefix - kTsPacket) / ps + 1;
      size_t need = fit < kSyncPackets ? fit : kSyncPackets;
      if (need < 2 && size > ps) continue;
      size_t k = 0;
      while (k < need && data[o + prefix + k * ps] == kSyncByte) ++k;
      if (k == need) return Sync{o, ps};
    }
  }
  return Sync{};
}

EsCodec codecFor(uint8_t streamType, const uint8_t* desc, size_t descSize, const char*& name) {
  name = nullptr;
  switch (streamType) {
    case 0x01: case 0x02: return EsCodec::MpegVideo;
    case 0x03: case 0x04: return EsCodec::MpegAudio;
    case 0x0F: return EsCodec::Aac;
    case 0x1B: return EsCodec::H264;
    case 0x24: return EsCodec::Hevc;
    case 0x81: return EsCodec::Ac3;
    case 0x87: name = "E-AC-3"; return EsCodec::Unknown;
    default: break;
  }
  if (streamType != kPrivatePes) return EsCodec::Unknown;
  // Private PES data: the descriptors say what it is.
  for (size_t i = 0; descSize >= 2 && i < descSize - 1;) {
    uint8_t tag = desc[i], len = desc[i + 1];
    if (len > descSize - i - 2) break;
    if (tag == kAc3Descriptor) return EsCodec::Ac3;
    if (tag == kEac3Descriptor) {
      name = "E-AC-3";
      return EsCodec::Unknown;
    }
    if (tag == kRegistrationDescriptor && len >= 4 && desc[i + 2] == 'A' && desc[i + 3] == 'C' &&
        desc[i + 4] == '-' && desc[i + 5] == '3')
      return EsCodec::Ac3;
    i += 2u + len;
  }
  return EsCodec::Unknown;
}

// The section that starts in a payload unit: pointer field, then table id
// and a 12-bit length. Only sections wholly inside the packet are read.
bool sectionIn(const uint8_t* p, size_t n, uint8_t table, const uint8_t*& body, size_t& bodySize) {
  if (n < 1 || p[0] > n - 1) return false;
  size_t at = 1u + p[0];
  if (n - at < 3 || p[at] != table) return false;
  size_t length = size_t(p[at + 1] & 0x0F) << 8 | p[at + 2];
  if (length > n - at - 3 || length < kSectionHeader - 3 + kCrcBytes) return false;
  body = p + at + kSectionHeader;
  bodySize = length - (kSectionHeader - 3) - kCrcBytes;
  return true;
}

void readPat(TsState& st, const uint8_t* p, size_t n) {
  const uint8_t* body;
  size_t size;
  if (!sectionIn(p, n, kPatTable, body, size)) return;
  for (size_t i = 0; size >= 4 && i <= size - 4; i += 4) {
    uint16_t program = uint16_t(body[i] << 8 | body[i + 1]);
    uint16_t pid = uint16_t((body[i + 2] & 0x1F) << 8 | body[i + 3]);
    if (program == 0) continue;  // the network PID
    bool known = false;
    for (size_t k = 0; k < st.pmtCount; ++k) known = known || st.pmtPids[k] == pid;
    if (!known && st.pmtCount < kMaxPmtPids) st.pmtPids[st.pmtCount++] = pid;
  }
}

void readPmt(TsState& st, const uint8_t* p, size_t n) {
  const uint8_t* body;
  size_t size;
  if (!sectionIn(p, n, kPmtTable, body, size) || size < 4) return;
  size_t infoLength = size_t(body[2] & 0x0F) << 8 | body[3];
  if (infoLength > size - 4) return;
  for (size_t i = 4 + infoLength; size >= 5 && i <= size - 5;) {
    uint8_t type = body[i];
    uint16_t pid = uint16_t((body[i + 1] & 0x1F) << 8 | body[i + 2]);
    size_t esInfo = size_t(body[i + 3] & 0x0F) << 8 | body[i + 4];
    if (esInfo > size - i - 5) return;
    const char* name;
    EsCodec codec = codecFor(type, body + i + 5, esInfo, name);
    // Private PES data without a telling descriptor is kept and decided by
    // its PES stream id and first bytes.
    if ((codec != EsCodec::Unknown || name || type == kPrivatePes) && !st.table.find(pid)) {
      EsTrack* t = st.table.add(pid, codec);
      if (t && name) t->info.kind = StreamKind::Audio, t->info.codec = name;
    }
    i += 5 + esInfo;
  }
}

EsCodec codecFromContent(uint8_t streamId, const uint8_t* data, size_t size) {
  if (streamId >= 0xC0 && streamId <= 0xDF) return EsCodec::MpegAudio;
  if (streamId >= 0xE0 && streamId <= 0xEF) return EsCodec::MpegVideo;
  // AC-3 frames start with the sync word 0B 77.
  if (size >= 2 && data[0] == 0x0B && data[1] == 0x77) return EsCodec::Ac3;
  return EsCodec::Unknown;
}

bool isPmtPid(const TsState& st, uint16_t pid) {
  for (size_t k = 0; k < st.pmtCount; ++k)
    if (st.pmtPids[k] == pid) return true;
  return false;
}

// Walks whole packets from sync; in the head window tables are read and
// stream bytes kept, in the tail window only time stamps are taken.
void walk(TsState& st, const uint8_t* data, size_t size, Sync sync, bool head) {
  size_t prefix = sync.packetSize == kM2tsPacket ? kM2tsPrefix : 0;
  for (size_t pos = sync.offset; size - pos >= sync.packetSize; pos += sync.packetSize) {
    const uint8_t* p = data + pos + prefix;
    // A lost sync byte or the transport error bit: skip the packet.
    if (p[0] != kSyncByte || (p[1] & 0x80)) continue;
    uint16_t pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
    bool unitStart = p[1] & 0x40;
    uint8_t control = p[3] >> 4 & 3;
    size_t at = 4;
    if (control & 2) {
      size_t afLength = p[4];
      if (afLength > kTsPacket - 5) continue;
      // PCR: 33-bit base in 90 kHz units.
      if (afLength >= 7 && (p[5] & 0x10)) {
        int64_t pcr = int64_t(p[6]) << 25 | int64_t(p[7]) << 17 | int64_t(p[8]) << 9 | int64_t(p[9]) << 1 | p[10] >> 7;
        if (!st.havePcr) st.firstPcr = pcr;
        st.lastPcr = pcr;
        st.havePcr = true;
      }
      at = 5 + afLength;
    }
    if (!(control & 1) || pid == kNullPid || at >= kTsPacket) continue;
    const uint8_t* payload = p + at;
    size_t n = kTsPacket - at;
    if (head && unitStart && pid == kPatPid) {
      readPat(st, payload, n);
      continue;
    }
    if (head && unitStart && isPmtPid(st, pid)) {
      readPmt(st, payload, n);
      continue;
    }
    EsTrack* t = st.table.find(pid);
    if (!t) continue;
    if (unitStart) {
      PesHeader pes;
      // A PES header longer than one packet is not worth assembling.
      if (!parsePesHeader(payload, n, pes) || pes.payloadOffset > n) {
        t->started = false;
        continue;
      }
      t->started = true;
      if (t->codec == EsCodec::Unknown && t->info.codec.empty())
        t->codec = codecFromContent(pes.streamId, payload + pes.payloadOffset, n - pes.payloadOffset);
      st.table.addPacket(*t, pes.hasPts, pes.pts, n - pes.payloadOffset);
      if (head) st.table.addPayload(*t, payload + pes.payloadOffset, n - pes.payloadOffset, pes.hasPts, pes.pts);
    } else if (head && t->started) {
      st.table.addPayload(*t, payload, n, false, 0);
    }
  }
}

}  // namespace

bool parseMpegTs(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!findSync(probe.data(), probe.size(), kM2tsPacket).packetSize) return false;
  const auto& head = src.head();
  // A transport stream starts with a packet (M2TS: its time code).
  Sync sync = findSync(head.data(), head.size(), kM2tsPacket);
  if (!sync.packetSize) return false;
  TsState st;
  walk(st, head.data(), head.size(), sync, true);
  if (st.pmtCount == 0) return false;
  if (src.size() > head.size()) {
    std::vector<uint8_t> tail = src.tail();
    // The tail may start anywhere, even in padding: search all of it.
    Sync tailSync = findSync(tail.data(), tail.size(), tail.size());
    if (tailSync.packetSize == sync.packetSize) walk(st, tail.data(), tail.size(), tailSync, false);
  }
  info.container = sync.packetSize == kM2tsPacket ? "M2TS" : "MPEG-TS";
  // A file that ends inside a packet was cut short.
  info.truncated = src.size() <= head.size() && (head.size() - sync.offset) % sync.packetSize != 0;
  st.table.finish(flags, info);
  if (info.duration < 0 && st.havePcr) {
    int64_t d = ptsDifference(st.firstPcr, st.lastPcr);
    if (d > 0) info.duration = double(d) / kPtsClock;
  }
  return true;
}

}  // namespace qrn
