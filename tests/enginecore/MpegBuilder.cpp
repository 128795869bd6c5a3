/*
 * Builds MPEG byte streams in memory: elementary-stream pieces with fixed headers, PES, pack,
 * system-header and stream-map packets for program streams, and whole transport streams.
 * transportStream sends a PAT, then a PMT on PID 0x100, then each PES unit in the given order.
 * packets() splits each of these into 188-byte packets and keeps a continuity counter for each
 * PID. Section CRCs are left zero.
 */
#include "MpegBuilder.h"

#include <algorithm>

namespace qrn::test {

namespace {

constexpr size_t kPacket = 188;
constexpr size_t kPayload = 184;
constexpr uint16_t kPmtPid = 0x100;

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Packs a 33-bit stamp into 5 bytes: the prefix nibble, then bits 32-30, 29-15 and 14-0, each
// group followed by a marker 1. For prefix 2 and pts 3600 this gives 21 00 01 1C 21.
Bytes timestamp(uint8_t prefix, int64_t pts) {
  return {static_cast<uint8_t>(prefix << 4 | (pts >> 29 & 0x0E) | 1), static_cast<uint8_t>(pts >> 22),
          static_cast<uint8_t>((pts >> 14 & 0xFE) | 1), static_cast<uint8_t>(pts >> 7),
          static_cast<uint8_t>((pts << 1 & 0xFE) | 1)};
}

// A section in a payload unit: pointer field, the section, CRC left zero.
Bytes section(uint8_t table, const Bytes& body) {
  Bytes s{0, table};
  // section_length counts what follows it: 5 bytes of table id extension 0x0001, version byte and
  // section numbers, then the body and the 4 CRC bytes.
  size_t length = 5 + body.size() + 4;
  s.push_back(static_cast<uint8_t>(0xB0 | length >> 8));
  s.push_back(static_cast<uint8_t>(length));
  append(s, {0x00, 0x01, 0xC1, 0x00, 0x00});
  append(s, body);
  append(s, {0, 0, 0, 0});
  return s;
}

void packets(Bytes& out, uint16_t pid, const Bytes& unit, uint8_t& counter) {
  // The at == 0 test makes an empty unit still send one packet, flagged as a unit start; the break
  // ends the loop after that packet.
  for (size_t at = 0; at < unit.size() || at == 0;) {
    size_t chunk = std::min(kPayload, unit.size() - at);
    Bytes p{0x47, static_cast<uint8_t>((at == 0 ? 0x40 : 0) | pid >> 8), static_cast<uint8_t>(pid)};
    if (chunk == kPayload) {
      // The counter is a reference into the caller's per-PID array, so later units on the same PID
      // continue its 4-bit sequence.
      p.push_back(static_cast<uint8_t>(0x10 | (counter++ & 15)));
    } else {
      // Stuffing in an adaptation field fills the packet.
      p.push_back(static_cast<uint8_t>(0x30 | (counter++ & 15)));
      // The length byte does not count itself, so 183 - chunk bytes remain. For chunk 100 that is
      // a flags byte and 82 bytes of 0xFF: 4 + 1 + 83 + 100 = 188. For chunk 183 the field is
      // empty.
      size_t fieldLength = kPayload - 1 - chunk;
      p.push_back(static_cast<uint8_t>(fieldLength));
      if (fieldLength > 0) p.push_back(0x00);
      while (p.size() < kPacket - chunk) p.push_back(0xFF);
    }
    p.insert(p.end(), unit.begin() + static_cast<std::ptrdiff_t>(at),
             unit.begin() + static_cast<std::ptrdiff_t>(at + chunk));
    append(out, p);
    at += chunk;
    if (chunk == 0) break;
  }
}

}  // namespace

Bytes mpegSequenceHeader(bool mpeg2) {
  // 160x120, aspect code 2, rate code 3 (25 fps), bit rate 2000 x 400 b/s.
  Bytes b{0, 0, 1, 0xB3, 0x0A, 0x00, 0x78, 0x23, 0x01, 0xF4, 0x20, 0x00};
  if (mpeg2) append(b, {0, 0, 1, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
  return b;
}

Bytes mpegGroupHeader() { return {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00}; }

Bytes mpegPicture() {
  Bytes b{0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8};
  b.resize(64, 0x55);
  return b;
}

Bytes mp2Frames(int count) {
  Bytes b;
  for (int i = 0; i < count; ++i) {
    Bytes frame(384, 0x11);
    // FF FD is MPEG-1 layer II without CRC, and 0x84 selects 128 kb/s at 48 kHz. 144 * 128000 /
    // 48000 = 384 bytes per frame, with no padding.
    frame[0] = 0xFF, frame[1] = 0xFD, frame[2] = 0x84, frame[3] = 0x00;
    append(b, frame);
  }
  return b;
}

Bytes ac3Frame() {
  // fscod 0 (48 kHz), frmsizecod 20 (192 kb/s), bsid 8, acmod 2.
  Bytes b(768, 0x22);
  // At 192 kb/s and 48 kHz a frame of 1536 samples takes 768 bytes.
  b[0] = 0x0B, b[1] = 0x77, b[2] = 0, b[3] = 0, b[4] = 0x14, b[5] = 0x40, b[6] = 0x40;
  return b;
}

Bytes h264ParameterSets() {
  // profile 66, level 30; poc type 2, one reference, 10 x 8 macroblocks,
  // frame MBs only, no cropping, no VUI.
  return {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x0A, 0x11, 0x90, 0, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
}

Bytes adtsFrames(int count) {
  constexpr size_t kFrame = 16;
  Bytes b;
  for (int i = 0; i < count; ++i) {
    Bytes frame(kFrame, 0x21);
    frame[0] = 0xFF, frame[1] = 0xF1, frame[2] = 0x50, frame[3] = 0x40;
    // The 13-bit frame length spans the low 2 bits of byte 3, all of byte 4 and the top 3 bits of
    // byte 5, so 16 gives 0, 2 and 0. The 0x1F here and the 0xFC in byte 6 set buffer fullness to
    // 0x7FF with one raw block.
    frame[4] = static_cast<uint8_t>(kFrame >> 3), frame[5] = static_cast<uint8_t>((kFrame & 7) << 5 | 0x1F);
    frame[6] = 0xFC;
    append(b, frame);
  }
  return b;
}

Bytes programStreamMap(const std::vector<MapStream>& streams) {
  Bytes entries;
  for (const auto& s : streams) {
    append(entries, {s.streamType, s.streamId, static_cast<uint8_t>(s.descriptors.size() >> 8),
                     static_cast<uint8_t>(s.descriptors.size())});
    append(entries, s.descriptors);
  }
  Bytes body{0x80, 0x01, 0x00, 0x00, static_cast<uint8_t>(entries.size() >> 8), static_cast<uint8_t>(entries.size())};
  append(body, entries);
  append(body, {0, 0, 0, 0});  // CRC, not checked
  Bytes p{0, 0, 1, 0xBC, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
  append(p, body);
  return p;
}

Bytes systemHeader(const std::vector<uint8_t>& streamIds) {
  // Rate bound, audio and video bounds and flags, then an entry per stream:
  // its id and its buffer bound (scale 1, 232 KiB).
  Bytes body{0x80, 0x01, 0x01, 0x04, 0xE1, 0xFF};
  for (uint8_t id : streamIds) append(body, {id, 0xE0, 0xE8});
  Bytes b{0, 0, 1, 0xBB, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
  append(b, body);
  return b;
}

Bytes packHeader(bool mpeg2, int64_t scr) {
  // An MPEG-2 pack is 14 bytes: SCR split by markers with a zero extension, a mux rate, and 0xF8
  // for zero stuffing. An MPEG-1 pack is 12 bytes: a '0010' stamp and a 3-byte mux rate.
  if (mpeg2) {
    return {0, 0, 1, 0xBA,
            static_cast<uint8_t>(0x44 | (scr >> 27 & 0x38) | (scr >> 28 & 3)), static_cast<uint8_t>(scr >> 20),
            static_cast<uint8_t>((scr >> 12 & 0xF8) | 0x04 | (scr >> 13 & 3)), static_cast<uint8_t>(scr >> 5),
            static_cast<uint8_t>((scr << 3 & 0xF8) | 0x04), 0x01, 0x01, 0x89, 0xC3, 0xF8};
  }
  Bytes b{0, 0, 1, 0xBA};
  append(b, timestamp(2, scr));
  append(b, {0x80, 0x00, 0x01});
  return b;
}

Bytes pesPacket(uint8_t streamId, int64_t pts, const Bytes& payload, bool mpeg2) {
  Bytes header;
  if (mpeg2) {
    // 0x80 flags a PTS only, and 5 is the header data length. A negative pts sets neither.
    header = {0x81, static_cast<uint8_t>(pts >= 0 ? 0x80 : 0x00), static_cast<uint8_t>(pts >= 0 ? 5 : 0)};
    if (pts >= 0) append(header, timestamp(2, pts));
  } else {
    header = pts >= 0 ? timestamp(2, pts) : Bytes{0x0F};
  }
  size_t length = header.size() + payload.size();
  Bytes p{0, 0, 1, streamId, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  append(p, header);
  append(p, payload);
  return p;
}

Bytes transportStream(const std::vector<TsStream>& streams, const std::vector<TsPes>& pes) {
  Bytes out;
  uint8_t counters[0x2000] = {};
  packets(out, 0, section(0x00, {0x00, 0x01, static_cast<uint8_t>(0xE0 | kPmtPid >> 8), static_cast<uint8_t>(kPmtPid)}),
          counters[0]);
  // The first stream's PID doubles as the PCR PID, so streams must hold at least one entry. 0xF0
  // 0x00 is an empty program info loop.
  Bytes pmt{static_cast<uint8_t>(0xE0 | streams[0].pid >> 8), static_cast<uint8_t>(streams[0].pid), 0xF0, 0x00};
  for (const auto& s : streams) {
    append(pmt, {s.streamType, static_cast<uint8_t>(0xE0 | s.pid >> 8), static_cast<uint8_t>(s.pid),
                 static_cast<uint8_t>(0xF0 | s.descriptors.size() >> 8), static_cast<uint8_t>(s.descriptors.size())});
    append(pmt, s.descriptors);
  }
  packets(out, kPmtPid, section(0x02, pmt), counters[kPmtPid]);
  for (const auto& p : pes) packets(out, p.pid, p.pes, counters[p.pid]);
  return out;
}

}  // namespace qrn::test
