// MPEG transport streams (188-byte packets, and 192-byte M2TS packets with a
// 4-byte time code first): the PAT and every PMT, wherever they first come;
// the first program with video is reported with every stream its PMT
// declares, their types and languages; the streams' first bytes for
// parameters, read until each declared audio and video stream has shown
// them (bounded by the PCR); PTS from the head and the tail for durations,
// and the audio delay. A file cut from a longer recording is read from its
// first run of whole packets.
#include <algorithm>
#include <map>

#include "../Formats.h"
#include "Pes.h"
#include "HeadScan.h"
#include "StreamTable.h"
#include "StreamTypes.h"
#include "TailScan.h"

namespace qrn {

namespace {

// A file cut from a longer recording: its first whole packet may lie this far in.
constexpr size_t kSyncSearch = 8 * 1024;

constexpr size_t kTsPacket = 188;
constexpr size_t kM2tsPacket = 192;
constexpr size_t kM2tsPrefix = kM2tsPacket - kTsPacket;
constexpr uint8_t kSyncByte = 0x47;
// Consecutive sync bytes that make a packet size believable: at the start of
// the file, and further in, where junk comes first.
constexpr size_t kSyncPackets = 5;
constexpr size_t kSyncPacketsCut = 8;
constexpr uint16_t kPatPid = 0;
constexpr uint16_t kNullPid = 0x1FFF;
constexpr uint8_t kPatTable = 0x00;
constexpr uint8_t kPmtTable = 0x02;
constexpr size_t kSectionHeader = 8;
constexpr size_t kCrcBytes = 4;
// A PES header with all its optional fields fits in this many bytes (9 fixed,
// at most 255 more); one cut by the end of its packet is completed from the next.
constexpr size_t kMaxPesHeaderBytes = 9 + 255;
// PSI sections are at most 1024 bytes long (a 10-bit length after 3 bytes).
constexpr size_t kMaxSectionBytes = 1024;

struct SectionBuffer {
  bool open = false;            // a section started and is not complete yet
  std::vector<uint8_t> bytes;   // from its table id on
};

// A program of the PAT (one PAT section holds at most 253 of them).
struct Program {
  uint16_t pmtPid = 0;
  bool read = false;            // its PMT was read
  bool video = false;           // the PMT declares a video stream
  std::vector<uint16_t> pids;   // of its elementary streams
};

struct TsState {
  StreamTable table;
  std::vector<Program> programs;  // in PAT order
  std::map<uint16_t, SectionBuffer> sections;  // the PAT's and each PMT's, by PID
  bool hdmv = false;            // Blu-ray stream types apply
  bool havePcr = false;
  int64_t firstPcr = 0, lastPcr = 0;
  ScanClock clock;              // of the head scan
  ScanClock tailClock;          // of the tail scan
  bool clockOut = false;        // the head scan ran kDeclaredWait of clock
};

struct Sync {
  size_t offset = 0;       // of the first packet, including an M2TS prefix
  size_t packetSize = 0;   // 0 = no sync
};

// Looks for sync bytes one packet apart (kSyncPackets of them at the start,
// kSyncPacketsCut further in; where the data ends with the file, as many as
// it holds, at least two), starting before maxStart.
Sync findSync(const uint8_t* data, size_t size, size_t maxStart, bool atFileEnd) {
  for (size_t o = 0; o < maxStart; ++o) {
    for (size_t ps : {kTsPacket, kM2tsPacket}) {
      size_t prefix = ps == kM2tsPacket ? kM2tsPrefix : 0;
      if (size <= o + prefix || size - o - prefix < kTsPacket || data[o + prefix] != kSyncByte) continue;
      size_t fit = (size - o - prefix - kTsPacket) / ps + 1;
      size_t want = o == 0 ? kSyncPackets : kSyncPacketsCut;
      if (fit < want && !atFileEnd) continue;
      size_t need = fit < want ? fit : want;
      if (need < 2 && size > ps) continue;
      size_t k = 0;
      while (k < need && data[o + prefix + k * ps] == kSyncByte) ++k;
      if (k == need) return Sync{o, ps};
    }
  }
  return Sync{};
}

// The section in bytes (from its table id): its body between the 8-byte
// header and the CRC.
bool sectionBody(const uint8_t* p, size_t n, uint8_t table, const uint8_t*& body, size_t& bodySize) {
  if (n < 3 || p[0] != table) return false;
  size_t length = size_t(p[1] & 0x0F) << 8 | p[2];
  if (length > n - 3 || length < kSectionHeader - 3 + kCrcBytes) return false;
  body = p + kSectionHeader;
  bodySize = length - (kSectionHeader - 3) - kCrcBytes;
  return true;
}

void readPat(TsState& st, const uint8_t* p, size_t n) {
  const uint8_t* body;
  size_t size;
  if (!sectionBody(p, n, kPatTable, body, size)) return;
  for (size_t i = 0; size >= 4 && i <= size - 4; i += 4) {
    uint16_t program = uint16_t(body[i] << 8 | body[i + 1]);
    uint16_t pid = uint16_t((body[i + 2] & 0x1F) << 8 | body[i + 3]);
    if (program == 0) continue;  // the network PID
    bool known = false;
    for (const auto& p : st.programs) known = known || p.pmtPid == pid;
    if (known) continue;
    st.programs.emplace_back();
    st.programs.back().pmtPid = pid;
  }
}

void readPmt(TsState& st, Program& program, const uint8_t* p, size_t n) {
  const uint8_t* body;
  size_t size;
  if (program.read || !sectionBody(p, n, kPmtTable, body, size) || size < 4) return;
  size_t infoLength = size_t(body[2] & 0x0F) << 8 | body[3];
  if (infoLength > size - 4) return;
  program.read = true;
  if (hasRegistration(body + 4, infoLength, "HDMV")) st.hdmv = true;
  for (size_t i = 4 + infoLength; size >= 5 && i <= size - 5;) {
    uint8_t type = body[i];
    uint16_t pid = uint16_t((body[i + 1] & 0x1F) << 8 | body[i + 2]);
    size_t esInfo = size_t(body[i + 3] & 0x0F) << 8 | body[i + 4];
    if (esInfo > size - i - 5) return;
    EsDescription d = describeStream(type, body + i + 5, esInfo, st.hdmv);
    // Private PES data without a telling descriptor is kept and decided by
    // its PES stream id and first bytes.
    if (d.codec != EsCodec::Unknown || d.name || type == kPrivatePesType) {
      program.pids.push_back(pid);
      program.video = program.video || isVideoCodec(d.codec) || (d.name && d.kind == StreamKind::Video);
      if (!st.table.find(pid)) {
        EsTrack* t = st.table.add(pid, d.codec);
        if (t && d.name) t->info.kind = d.kind, t->info.codec = d.name;
        if (t) t->info.language = d.language;
      }
    }
    i += 5 + esInfo;
  }
}

// Collects a PAT or PMT section over as many packets as it spans.
void takeSection(TsState& st, uint16_t pid, const uint8_t* payload, size_t n, bool unitStart) {
  SectionBuffer& s = st.sections[pid];
  if (unitStart) {
    // The pointer field says where the section starts.
    if (n < 1 || payload[0] > n - 1) {
      s.open = false;
      return;
    }
    s.bytes.assign(payload + 1 + payload[0], payload + n);
    s.open = true;
  } else if (s.open) {
    s.bytes.insert(s.bytes.end(), payload, payload + n);
  }
  if (!s.open || s.bytes.size() < 3) return;
  size_t total = 3 + (size_t(s.bytes[1] & 0x0F) << 8 | s.bytes[2]);
  if (total > kMaxSectionBytes) {
    s.open = false;
    return;
  }
  if (s.bytes.size() < total) return;
  s.open = false;
  if (pid == kPatPid) {
    readPat(st, s.bytes.data(), total);
    return;
  }
  // A PID may carry the PMTs of several programs, told apart by number.
  for (auto& program : st.programs)
    if (program.pmtPid == pid) readPmt(st, program, s.bytes.data(), total);
}

EsCodec codecFromContent(uint8_t streamId, const uint8_t* data, size_t size) {
  if (streamId >= 0xC0 && streamId <= 0xDF) return EsCodec::MpegAudio;
  if (streamId >= 0xE0 && streamId <= 0xEF) return EsCodec::MpegVideo;
  // AC-3 and E-AC-3 frames start with the sync word 0B 77.
  if (size >= 2 && data[0] == 0x0B && data[1] == 0x77) return EsCodec::Ac3;
  return EsCodec::Unknown;
}

// True for the PIDs of the PAT and the PMTs.
bool isTablePid(const TsState& st, uint16_t pid) {
  if (pid == kPatPid) return true;
  for (const auto& p : st.programs)
    if (p.pmtPid == pid) return true;
  return false;
}

// Walks whole packets from pos; in the head tables are read and stream bytes
// kept, in the tail only time stamps are taken. Returns where it stopped.
size_t walk(TsState& st, const uint8_t* data, size_t size, size_t pos, Sync sync, bool head,
            size_t limit = SIZE_MAX) {
  size_t prefix = sync.packetSize == kM2tsPacket ? kM2tsPrefix : 0;
  ScanClock& clock = head ? st.clock : st.tailClock;
  for (; size - pos >= sync.packetSize && pos < limit; pos += sync.packetSize) {
    const uint8_t* p = data + pos + prefix;
    // A lost sync byte or the transport error bit: skip the packet.
    if (p[0] != kSyncByte || (p[1] & 0x80)) continue;
    clock.structure();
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
        // The tail is walked block by block backwards: keep the latest.
        if (head || ptsDifference(st.firstPcr, pcr) > ptsDifference(st.firstPcr, st.lastPcr)) st.lastPcr = pcr;
        st.havePcr = true;
        clock.clock(pcr);
        // Past the clock bound: the scan ends before this packet.
        if (head && st.clock.elapsed() >= kDeclaredWait) {
          st.clockOut = true;
          return pos;
        }
      }
      at = 5 + afLength;
    }
    if (!(control & 1) || pid == kNullPid || at >= kTsPacket) continue;
    const uint8_t* payload = p + at;
    size_t n = kTsPacket - at;
    if (head && isTablePid(st, pid)) {
      takeSection(st, pid, payload, n, unitStart);
      continue;
    }
    EsTrack* t = st.table.find(pid);
    if (!t) continue;
    const uint8_t* unit = payload;
    size_t unitSize = n, before = 0;  // header bytes from the previous packet
    if (!unitStart && !t->pesStart.empty()) {
      before = t->pesStart.size();
      // The rest of a PES header that the end of its packet cut.
      size_t take = std::min(n, kMaxPesHeaderBytes - t->pesStart.size());
      t->pesStart.insert(t->pesStart.end(), payload, payload + take);
      unit = t->pesStart.data();
      unitSize = t->pesStart.size();
    } else if (!unitStart) {
      if (head && t->started) st.table.addPayload(*t, payload, n, false, 0);
      continue;
    }
    PesHeader pes;
    // The header must end in this packet (after what came before).
    bool whole = parsePesHeader(unit, unitSize, pes) && pes.payloadOffset <= unitSize && pes.payloadOffset >= before;
    t->pesStart.clear();
    if (!whole) {
      // Perhaps cut by the end of the packet (a long adaptation field came
      // first): the next packet of this PID holds the rest.
      if (unitStart) t->pesStart.assign(payload, payload + n);
      t->started = false;
      continue;
    }
    const uint8_t* data = payload + (pes.payloadOffset - before);
    size_t dataSize = n - (pes.payloadOffset - before);
    if (!head) {
      if (pes.hasPts) clock.stamp(pes.pts);
      st.table.addTailPacket(*t, pes.hasPts, pes.pts, dataSize);
      continue;
    }
    if (pes.hasPts) {
      clock.stamp(pes.pts);
      // Without PCR the time stamps are the clock, and bound the scan alike.
      if (st.clock.elapsed() >= kDeclaredWait) {
        st.clockOut = true;
        return pos;
      }
    }
    t->started = true;
    if (t->codec == EsCodec::Unknown && t->info.codec.empty())
      t->codec = codecFromContent(pes.streamId, data, dataSize);
    st.table.addPacket(*t, pes.hasPts, pes.pts, dataSize);
    st.table.addPayload(*t, data, dataSize, pes.hasPts, pes.pts);
  }
  return pos;
}

// The program reported: the first in PAT order whose PMT declares video,
// once the PMTs before it are read; the first read one when none has video
// (final: the scan is over, unread PMTs are passed by). Null while undecided.
const Program* chosenProgram(const TsState& st, bool final) {
  const Program* first = nullptr;
  for (const auto& p : st.programs) {
    if (!p.read) {
      if (!final) return nullptr;
      continue;
    }
    if (p.video) return &p;
    if (!first) first = &p;
  }
  return first;
}

// Lists the tracks of the chosen program only.
void listProgram(TsState& st, const Program& program) {
  for (auto& t : st.table.tracks())
    t.listed = std::find(program.pids.begin(), program.pids.end(), t.key) != program.pids.end();
}

// Every stream of the chosen program has given its parameters, or the clock
// bound ran out.
bool headDone(TsState& st) {
  if (st.clock.elapsed() >= kDeclaredWait) st.clockOut = true;
  if (st.clockOut) return true;
  const Program* program = chosenProgram(st, false);
  if (!program) return false;
  listProgram(st, *program);
  return st.table.allSettled();
}

// True when the data (ending at the end of the file, dataAt the offset of
// its first byte where sync.offset counts from) ends inside a packet: what
// follows the last whole packet opens like one.
bool endsInPacket(const uint8_t* data, size_t size, uint64_t dataAt, Sync sync) {
  size_t prefix = sync.packetSize == kM2tsPacket ? kM2tsPrefix : 0;
  size_t rest = static_cast<size_t>((dataAt + size - sync.offset) % sync.packetSize);
  if (rest > size) return false;
  if (rest == 0) return false;
  return rest <= prefix || data[size - rest + prefix] == kSyncByte;
}

// Reads the tail back from the end until every stream has its last time
// stamps there; the head scan covered everything before headEnd. Sets
// truncated when the file ends inside a packet.
void readTail(MediaSource& src, TsState& st, uint64_t headEnd, size_t packetSize, bool& truncated, MediaInfo& info) {
  HeadScanResult scan = scanTail(
      src, headEnd, kM2tsPacket, st.tailClock,
      [&](const uint8_t* data, size_t size, uint64_t, size_t blockEnd, bool fileEnd) {
        // A block may start anywhere, even in padding: search all of it.
        Sync sync = findSync(data, size, blockEnd, true);
        if (sync.packetSize == packetSize) {
          walk(st, data, size, sync.offset, sync, false, blockEnd);
          if (fileEnd) truncated = endsInPacket(data, size, 0, sync);
        }
        st.table.endTailBlock();
      },
      [&] { return st.table.tailComplete(); });
  noteTailStop(scan, src.size(), info);
}

}  // namespace

bool parseMpegTs(MediaSource& src, uint32_t flags, MediaInfo& info) {
  const auto& start = src.head(kSyncSearch + kM2tsPacket * kSyncPacketsCut);
  Sync sync = findSync(start.data(), start.size(), kSyncSearch, start.size() >= src.size());
  if (!sync.packetSize) return false;
  TsState st;
  st.hdmv = sync.packetSize == kM2tsPacket;
  HeadScanResult scan = scanHead(
      src, sync.offset, st.clock,
      [&](const uint8_t* data, size_t size, bool, bool) { return walk(st, data, size, 0, sync, true); },
      [&] { return headDone(st); });
  uint64_t scanned = scan.end;
  // A PAT makes a transport stream, even when no PMT could be read.
  if (st.programs.empty()) return false;
  if (const Program* program = chosenProgram(st, true)) listProgram(st, *program);
  // Declared audio and video that showed nothing within the clock bound.
  for (auto& t : st.table.tracks()) {
    bool av = t.codec != EsCodec::Unknown || t.info.kind == StreamKind::Audio || t.info.kind == StreamKind::Video;
    t.unseen = t.listed && av && !t.hasPts && scan.stop != ScanStop::FileEnd;
  }
  noteScanStop(scan, info);
  st.table.endHead();
  bool truncated = false;
  // Less than a packet left: the head scan saw the end of the file.
  if (src.size() - scanned >= sync.packetSize) {
    readTail(src, st, scanned, sync.packetSize, truncated, info);
  } else {
    uint64_t lastAt = src.size() - std::min<uint64_t>(src.size(), kM2tsPacket);
    std::vector<uint8_t> last = src.read(lastAt, kM2tsPacket);
    truncated = endsInPacket(last.data(), last.size(), lastAt, sync);
  }
  info.container = sync.packetSize == kM2tsPacket ? "M2TS" : "MPEG-TS";
  info.truncated = truncated;
  st.table.finish(flags, info);
  if (info.duration < 0 && st.havePcr) {
    int64_t d = ptsDifference(st.firstPcr, st.lastPcr);
    if (d > 0) info.duration = double(d) / kPtsClock;
  }
  return true;
}

}  // namespace qrn
