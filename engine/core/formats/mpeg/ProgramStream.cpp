// MPEG program streams (MPEG-1 and MPEG-2 packs): the streams the system
// header and the program stream map declare, their parameters from the PES
// packets read from the first whole pack on until each declared stream has
// shown itself (bounded by the pack clock), durations from the first and
// last PTS of each stream (read back from the end), and the audio delay.
#include <algorithm>

#include "../Formats.h"
#include "Pes.h"
#include "ProgramStreamMap.h"
#include "../codec/StartCodes.h"
#include "HeadScan.h"
#include "StreamTable.h"
#include "TailScan.h"

namespace qrn {

namespace {

// The step by which the search for the first pack of a cut file grows.
constexpr size_t kScanStep = 16 * 1024;
// A file cut from a longer recording: its first pack header may lie this far in.
constexpr size_t kPackSearch = 64 * 1024;

constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kEndCode = 0xB9;
constexpr uint8_t kSystemHeader = 0xBB;
constexpr uint8_t kStreamMap = 0xBC;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr size_t kMpeg2PackBytes = 14;
constexpr size_t kMpeg1PackBytes = 12;
// An MPEG-2 pack header may end with up to 7 stuffing bytes.
constexpr size_t kMaxPackStuffing = 7;
constexpr size_t kStartCodeBytes = 4;
constexpr size_t kPesPrefixBytes = 6;
// System header: rate bound and the bounds and flags after it, then one
// 3-byte entry per stream, each opening with a set bit.
constexpr size_t kSystemHeaderFixed = 6;
constexpr size_t kSystemHeaderEntry = 3;
constexpr uint32_t kPrivateKey = 0xBD00;
// Sub-stream header bytes before the audio data in private stream 1.
constexpr size_t kAc3SubHeader = 4;
constexpr size_t kLpcmSubHeader = 7;
constexpr uint32_t kLpcmRates[4] = {48000, 96000, 44100, 32000};
constexpr uint32_t kLpcmBits[4] = {16, 20, 24, 0};

struct PsState {
  StreamTable table;
  std::vector<MapEntry> map;  // from the program stream map, if any
  std::vector<uint8_t> declared;  // audio, video and private stream 1 ids of the system header
  ScanClock clock;             // of the head scan
  ScanClock tailClock;         // of the tail scan
  bool clockOut = false;       // the head scan ran kDeclaredWait of clock
  size_t tracksSeen = 0;       // tracks when the clock last saw a new one
  int64_t lastNewTrack = 0;    // clock elapsed then
  bool mpeg2 = false;
  bool sawPack = false;
  bool haveScr = false;
  int64_t firstScr = 0, lastScr = 0;  // 90 kHz base of the pack clocks
  bool truncated = false;             // a packet runs past the end of the file
};

// The 33-bit base of a pack's system clock reference; MPEG-1 packs code it
// like a PES time stamp.
int64_t packScr(const uint8_t* p, bool mpeg2) {
  if (!mpeg2) return readPesTimestamp(p + 4);
  return (int64_t(p[4] >> 3 & 7) << 30) | (int64_t(p[4] & 3) << 28) | (int64_t(p[5]) << 20) |
         (int64_t(p[6] >> 3) << 15) | (int64_t(p[6] & 3) << 13) | (int64_t(p[7]) << 5) | (p[8] >> 3);
}

bool isSystemCode(uint8_t c) { return c >= kEndCode; }

bool startCodeAt(const uint8_t* data, size_t size, size_t pos) {
  return size - pos >= kStartCodeBytes && data[pos] == 0 && data[pos + 1] == 0 && data[pos + 2] == 1;
}

// Length of the pack header at pos (stuffing included), 0 when its marker
// bits are wrong or it does not fit.
size_t packLength(const uint8_t* data, size_t size, size_t pos, bool& mpeg2) {
  if (size - pos < kMpeg1PackBytes) return 0;
  const uint8_t* p = data + pos;
  if ((p[4] & 0xC4) == 0x44 && size - pos >= kMpeg2PackBytes) {
    if (!(p[6] & 4) || !(p[8] & 4) || !(p[9] & 1) || (p[12] & 3) != 3) return 0;
    mpeg2 = true;
    return kMpeg2PackBytes + (p[13] & kMaxPackStuffing);
  }
  if ((p[4] & 0xF1) == 0x21 && (p[6] & 1) && (p[8] & 1) && (p[9] & 0x80) && (p[11] & 1)) {
    mpeg2 = false;
    return kMpeg1PackBytes;
  }
  return 0;
}

// A pack header at pos whose next structure, and the one after that when it
// is a packet, start with system start codes where the data reaches them:
// a pack code inside stream data rarely passes this.
bool packChainAt(const uint8_t* data, size_t size, size_t pos) {
  bool mpeg2;
  size_t len = packLength(data, size, pos, mpeg2);
  if (len == 0) return false;
  size_t next = pos + len;
  for (int hop = 0; hop < 2 && next < size; ++hop) {
    if (size - next < kStartCodeBytes) return true;
    if (!startCodeAt(data, size, next) || !isSystemCode(data[next + 3])) return false;
    if (data[next + 3] == kPackStart || data[next + 3] == kEndCode || size - next < kPesPrefixBytes) return true;
    next += kPesPrefixBytes + (size_t(data[next + 4]) << 8 | data[next + 5]);
  }
  return true;
}

// First pack header at or after from that passes packChainAt; size when none.
size_t findPack(const uint8_t* data, size_t size, size_t from) {
  for (size_t at = findStartCode(data, size, from, kPackStart); at < size;
       at = findStartCode(data, size, at + 1, kPackStart))
    if (packChainAt(data, size, at)) return at;
  return size;
}

// A start code in the probe window that a program stream would have: a pack
// header, or the header of a PES packet of an audio, video or private stream.
bool looksLikeProgramStream(const uint8_t* data, size_t size) {
  for (size_t at = findStartPrefix(data, size, 0); at < size; at = findStartPrefix(data, size, at + 1)) {
    if (size - at < kStartCodeBytes) return false;
    uint8_t code = data[at + 3];
    if (code == kPackStart) return true;
    PesHeader pes;
    if ((code == kPrivateStream1 || (code >= 0xC0 && code <= 0xEF)) && parsePesHeader(data + at, size - at, pes))
      return true;
  }
  return false;
}

const MapEntry* mapEntry(const PsState& st, uint8_t id) {
  for (const auto& e : st.map)
    if (e.streamId == id) return &e;
  return nullptr;
}

// A new track of an audio or video stream id: the map's type, else the
// stream id's usual codec, checked against the content.
EsTrack* addMpegTrack(PsState& st, uint8_t id, bool video) {
  const MapEntry* e = mapEntry(st, id);
  bool typed = e && (e->description.codec != EsCodec::Unknown || e->description.name);
  EsTrack* t = st.table.add(id, typed ? e->description.codec : video ? EsCodec::MpegVideo : EsCodec::MpegAudio);
  if (!t) return nullptr;
  t->sniff = !typed;
  if (e) t->info.language = e->description.language;
  if (typed && e->description.name) t->info.kind = e->description.kind, t->info.codec = e->description.name;
  return t;
}

// Tracks created before the map arrived take its types now.
void applyMap(PsState& st) {
  for (const auto& e : st.map) {
    EsTrack* t = st.table.find(e.streamId);
    if (!t || !t->sniff || e.description.codec == EsCodec::Unknown) continue;
    t->codec = e.description.codec;
    t->sniff = false;
  }
}

// DVD subpictures: the sub-stream number is the subtitle track.
bool isSubpicture(uint8_t sub) { return sub >= 0x20 && sub <= 0x3F; }

EsTrack* addSubpicture(PsState& st, uint32_t key) {
  EsTrack* t = st.table.add(key, EsCodec::Unknown);
  if (t) t->info.kind = StreamKind::Subtitle, t->info.codec = "DVD Subtitle";
  return t;
}

// The track and the offset of its elementary data within the PES payload;
// null for streams we do not report.
EsTrack* trackFor(PsState& st, const PesHeader& pes, const uint8_t* payload, size_t size, size_t& dataAt) {
  dataAt = 0;
  uint8_t id = pes.streamId;
  if (id >= 0xC0 && id <= 0xEF) {
    EsTrack* t = st.table.find(id);
    return t ? t : addMpegTrack(st, id, id >= 0xE0);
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
  if (isSubpicture(sub)) return t ? t : addSubpicture(st, key);
  return nullptr;
}

// The offset of a known track's elementary data in a tail packet.
EsTrack* tailTrackFor(PsState& st, const PesHeader& pes, const uint8_t* payload, size_t size, size_t& dataAt) {
  dataAt = 0;
  bool priv = pes.streamId == kPrivateStream1;
  if (priv && size == 0) return nullptr;
  EsTrack* t = st.table.find(priv ? (kPrivateKey | payload[0]) : pes.streamId);
  // Subpictures come and go, so the head scan does not wait for them: one
  // first met in the tail is listed too (it needs no parameters).
  if (!t && priv && isSubpicture(payload[0])) return addSubpicture(st, kPrivateKey | payload[0]);
  if (!t || !priv) return t;
  if (t->codec == EsCodec::Lpcm) dataAt = kLpcmSubHeader;
  else if (t->info.kind != StreamKind::Subtitle) dataAt = kAc3SubHeader;
  return t;
}

bool isAvId(uint8_t id) { return id >= 0xC0 && id <= 0xEF; }

// The streams the system header lists: audio and video ids, and private
// stream 1 (DVD audio and subpictures).
void readSystemHeader(PsState& st, const uint8_t* p, size_t length) {
  for (size_t i = kPesPrefixBytes + kSystemHeaderFixed;
       length >= kSystemHeaderEntry && i <= length - kSystemHeaderEntry && (p[i] & 0x80); i += kSystemHeaderEntry) {
    uint8_t id = p[i];
    bool wanted = isAvId(id) || id == kPrivateStream1;
    if (wanted && std::find(st.declared.begin(), st.declared.end(), id) == st.declared.end()) st.declared.push_back(id);
  }
}

struct Walk {
  bool head;        // head: streams are created and their bytes kept; tail: time stamps only
  bool final;       // no more bytes will follow these
  bool atFileEnd;   // the data ends where the file ends
  size_t limit = SIZE_MAX;  // structures that start here or later are left to a later walk
};

void takePacket(PsState& st, const uint8_t* p, size_t length, bool head) {
  PesHeader pes;
  if (p[3] == kStreamMap) {
    if (head && st.map.empty() && length > kPesPrefixBytes) {
      parseProgramStreamMap(p + kPesPrefixBytes, length - kPesPrefixBytes, st.map);
      applyMap(st);
    }
    return;
  }
  if (!parsePesHeader(p, length, pes) || pes.payloadOffset > length) return;
  const uint8_t* payload = p + pes.payloadOffset;
  size_t payloadSize = length - pes.payloadOffset;
  size_t dataAt = 0;
  EsTrack* t = head ? trackFor(st, pes, payload, payloadSize, dataAt)
                    : tailTrackFor(st, pes, payload, payloadSize, dataAt);
  if (!t || dataAt > payloadSize) return;
  if (!head) {
    st.table.addTailPacket(*t, pes.hasPts, pes.pts, payloadSize - dataAt);
    return;
  }
  if (pes.hasPts) st.clock.stamp(pes.pts);
  st.table.addPacket(*t, pes.hasPts, pes.pts, payloadSize - dataAt);
  st.table.addPayload(*t, payload + dataAt, payloadSize - dataAt, pes.hasPts, pes.pts);
}

// Takes the pack header at pos; len is its length, or 0 when it is not a
// valid one. False (and clockOut set) when the head scan's clock bound is
// past: the scan ends before this pack. (Once every stream waited for has
// shown itself, it ends with the bytes at hand: they cost nothing more, and
// may hold a subpicture.)
bool takePack(PsState& st, ScanClock& clock, const uint8_t* data, size_t size, size_t pos, bool head, size_t& len) {
  bool mpeg2 = false;
  len = packLength(data, size, pos, mpeg2);
  if (len == 0) return true;
  st.mpeg2 = st.mpeg2 || mpeg2;
  clock.structure();
  int64_t scr = packScr(data + pos, mpeg2);
  clock.clock(scr);
  if (head && st.clock.elapsed() >= kDeclaredWait) {
    st.clockOut = true;
    return false;
  }
  if (!st.haveScr) st.firstScr = scr;
  // The tail is walked block by block backwards: keep the latest.
  if (head || ptsDifference(st.firstScr, scr) > ptsDifference(st.firstScr, st.lastScr)) st.lastScr = scr;
  st.haveScr = true;
  st.sawPack = true;
  return true;
}

// Walks packs and packets of data from pos; returns where the walk stopped:
// before a structure that runs past the end of the data unless w.final.
size_t walk(PsState& st, const uint8_t* data, size_t size, size_t pos, Walk w) {
  ScanClock& clock = w.head ? st.clock : st.tailClock;
  while (pos < size && pos < w.limit) {
    if (size - pos < kStartCodeBytes) return w.final ? size : pos;
    if (!startCodeAt(data, size, pos) || !isSystemCode(data[pos + 3])) {
      // Lost sync (damage): look for the next start code.
      size_t next = findStartPrefix(data, size, pos + 1);
      if (next == size && !w.final) return std::max(pos, size - (kStartCodeBytes - 1));
      pos = next;
      continue;
    }
    uint8_t code = data[pos + 3];
    if (code == kEndCode) {
      pos += kStartCodeBytes;
      continue;
    }
    if (code == kPackStart) {
      if (size - pos < kMpeg2PackBytes + kMaxPackStuffing && !w.final) return pos;
      size_t len = 0;
      if (!takePack(st, clock, data, size, pos, w.head, len)) return pos;
      pos += len ? len : kStartCodeBytes;
      continue;
    }
    if (size - pos < kPesPrefixBytes) return w.final ? size : pos;
    size_t length = kPesPrefixBytes + (size_t(data[pos + 4]) << 8 | data[pos + 5]);
    if (length > size - pos) {
      if (!w.final) return pos;
      // The file itself ends inside this packet.
      if (w.atFileEnd) st.truncated = true;
      length = size - pos;
    }
    clock.structure();
    if (code == kSystemHeader) {
      if (w.head) readSystemHeader(st, data + pos, length);
    } else {
      takePacket(st, data + pos, length, w.head);
    }
    pos += length;
  }
  return pos;
}

// A private stream 1 audio sub-stream (AC-3, DTS, LPCM) has appeared: what
// a system header's private stream 1 entry waits for, as its subpictures
// come and go.
bool privateAudioSeen(PsState& st) {
  for (uint32_t sub = 0x80; sub <= 0xAF; ++sub)
    if (st.table.find(kPrivateKey | sub)) return true;
  return false;
}

// Every declared audio and video stream has appeared, and every stream seen
// has given what the report needs; without declarations, no new stream
// came for kQuietWait of clock. The clock bound ends the wait in any case.
bool headDone(PsState& st) {
  int64_t now = st.clock.elapsed();
  if (now >= kDeclaredWait) st.clockOut = true;
  if (st.clockOut) return true;
  if (st.table.size() != st.tracksSeen) {
    st.tracksSeen = st.table.size();
    st.lastNewTrack = now;
  }
  if (!st.table.allSettled()) return false;
  bool declared = !st.declared.empty();
  for (uint8_t id : st.declared)
    if (id == kPrivateStream1 ? !privateAudioSeen(st) : !st.table.find(id)) return false;
  for (const auto& e : st.map) {
    if (!isAvId(e.streamId)) continue;
    declared = true;
    if (!st.table.find(e.streamId)) return false;
  }
  return declared || now - st.lastNewTrack >= kQuietWait;
}

// Declared audio and video streams that carried no data within the clock
// bound are listed from their declaration.
void addUnseen(PsState& st) {
  std::vector<uint8_t> ids = st.declared;
  for (const auto& e : st.map) ids.push_back(e.streamId);
  for (uint8_t id : ids) {
    if (!isAvId(id) || st.table.find(id)) continue;
    EsTrack* t = addMpegTrack(st, id, id >= 0xE0);
    if (t) t->unseen = true;
  }
}

// Reads the tail back from the end until every stream has its last time
// stamps there; the head scan covered everything before headEnd.
void readTail(MediaSource& src, PsState& st, uint64_t headEnd, MediaInfo& info) {
  // A packet cut by a block's end is read whole from the bytes after it.
  constexpr size_t kOverlap = kPesPrefixBytes + 0xFFFF;
  HeadScanResult scan = scanTail(
      src, headEnd, kOverlap, st.tailClock,
      [&](const uint8_t* data, size_t size, uint64_t, size_t blockEnd, bool fileEnd) {
        size_t first = findPack(data, size, 0);
        if (first < blockEnd) walk(st, data, size, first, Walk{false, true, fileEnd, blockEnd});
        st.table.endTailBlock();
      },
      [&] { return st.table.tailComplete(); });
  noteTailStop(scan, src.size(), info);
}

}  // namespace

bool parseMpegPs(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < kStartCodeBytes) return false;
  size_t first = 0;
  bool mpeg2;
  if (!mpegPsSignature(probe.data(), probe.size()) || packLength(probe.data(), probe.size(), 0, mpeg2) == 0) {
    // Cut from a longer recording: resynchronise on the next pack header.
    if (!looksLikeProgramStream(probe.data(), probe.size())) return false;
    size_t window = kProbeWindow;
    for (;;) {
      const auto& head = src.head(window);
      first = findPack(head.data(), head.size(), 0);
      if (first < head.size() || head.size() < window || window >= kPackSearch) break;
      window += kScanStep;
    }
    if (first >= src.head(window).size()) return false;
  }

  PsState st;
  HeadScanResult scan = scanHead(
      src, first, st.clock,
      [&](const uint8_t* data, size_t size, bool final, bool fileEnd) {
        return walk(st, data, size, 0, Walk{true, final, fileEnd});
      },
      [&] { return headDone(st); });
  uint64_t scanned = scan.end;
  if (!st.sawPack) return false;
  if (scan.stop != ScanStop::FileEnd) addUnseen(st);
  noteScanStop(scan, info);
  st.table.endHead();
  if (src.size() > scanned) readTail(src, st, scanned, info);
  info.container = st.mpeg2 ? "MPEG-2 PS" : "MPEG-1 PS";
  info.truncated = st.truncated;
  st.table.finish(flags, info);
  // Without time stamps the pack clocks still span the file.
  if (info.duration < 0 && st.haveScr && ptsDifference(st.firstScr, st.lastScr) > 0)
    info.duration = double(ptsDifference(st.firstScr, st.lastScr)) / kPtsClock;
  return true;
}

// A pack header's start code at the very start; a stream cut from a longer
// recording is found by the parser's own search.
bool mpegPsSignature(const uint8_t* head, size_t n) {
  return n >= kStartCodeBytes && startCodeAt(head, n, 0) && head[3] == kPackStart;
}

}  // namespace qrn
