#include "Pes.h"

#include "../../ByteReader.h"

namespace qrn {

namespace {

constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPrivateStream2 = 0xBF;
constexpr uint8_t kEcmStream = 0xF0;
constexpr uint8_t kEmmStream = 0xF1;
constexpr uint8_t kDirectoryStream = 0xFF;
constexpr uint8_t kDsmccStream = 0xF2;
constexpr uint8_t kH2221TypeE = 0xF8;
constexpr uint8_t kProgramStreamMap = 0xBC;
// MPEG-1 allows at most 16 stuffing bytes.
constexpr int kMaxMpeg1Stuffing = 16;

}  // namespace

bool pesHasHeaderFields(uint8_t id) {
  return id != kProgramStreamMap && id != kPaddingStream && id != kPrivateStream2 &&
         id != kEcmStream && id != kEmmStream && id != kDirectoryStream && id != kDsmccStream &&
         id != kH2221TypeE;
}

int64_t readPesTimestamp(const uint8_t* p) {
  return (int64_t(p[0] >> 1 & 7) << 30) | (int64_t(p[1]) << 22) | (int64_t(p[2] >> 1) << 15) |
         (int64_t(p[3]) << 7) | (p[4] >> 1);
}

int64_t ptsDifference(int64_t a, int64_t b) {
  int64_t d = (b - a) % kPtsWrap;
  if (d < 0) d += kPtsWrap;
  return d >= kPtsWrap / 2 ? d - kPtsWrap : d;
}

bool parsePesHeader(const uint8_t* data, size_t size, PesHeader& out) {
  ByteReader r(data, size);
  if (r.be24() != 1) return false;
  out = PesHeader();
  out.streamId = r.u8();
  out.packetLength = r.be16();
  if (r.failed()) return false;
  if (!pesHasHeaderFields(out.streamId)) {
    out.payloadOffset = r.pos();
    return true;
  }
  uint8_t first = r.u8();
  if ((first & 0xC0) == 0x80) {
    // MPEG-2 syntax: flags, then a header length that covers all options.
    uint8_t flags = r.u8();
    uint8_t headerLength = r.u8();
    if (r.failed() || !r.has(headerLength)) return false;
    size_t optionsAt = r.pos();
    if ((flags & 0x80) && headerLength >= 5) {
      out.hasPts = true;
      out.pts = readPesTimestamp(r.here());
    }
    out.payloadOffset = optionsAt + headerLength;
    return true;
  }
  // MPEG-1 syntax: stuffing, an optional STD buffer field, then time stamps.
  int stuffing = 0;
  while (first == 0xFF && stuffing++ < kMaxMpeg1Stuffing) first = r.u8();
  if ((first & 0xC0) == 0x40) {
    r.u8();
    first = r.u8();
  }
  if (r.failed()) return false;
  if ((first & 0xE0) == 0x20) {
    // '0010' PTS only, '0011' PTS and DTS; the first byte is part of the PTS.
    uint8_t ts[5] = {first, 0, 0, 0, 0};
    if (!r.read(ts + 1, 4)) return false;
    out.hasPts = true;
    out.pts = readPesTimestamp(ts);
    if ((first & 0xF0) == 0x30 && !r.skip(5)) return false;
  } else if (first != 0x0F) {
    return false;
  }
  out.payloadOffset = r.pos();
  return true;
}

}  // namespace qrn
