// Pes: the header of an MPEG PES packet (MPEG-1 and MPEG-2 syntax) and the
// 33-bit time stamps that program and transport streams share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// 90 kHz time stamps wrap at 2^33.
constexpr int64_t kPtsWrap = int64_t(1) << 33;
constexpr int64_t kPtsClock = 90000;

struct PesHeader {
  uint8_t streamId = 0;
  uint32_t packetLength = 0;  // bytes after the length field; 0 = unbounded (video in TS)
  size_t payloadOffset = 0;   // from the packet's first byte (the 00 00 01 prefix)
  bool hasPts = false;
  int64_t pts = 0;            // 90 kHz ticks, 0..2^33-1
};

// True for stream ids whose packets carry the PES header fields (not padding,
// private stream 2, ECM/EMM, directory...).
bool pesHasHeaderFields(uint8_t streamId);

// Parses the PES header at data (which starts with 00 00 01 and the stream
// id). False when the header is damaged or does not fit in size bytes.
bool parsePesHeader(const uint8_t* data, size_t size, PesHeader& out);

// Decodes the 5-byte time stamp field (marker bits ignored).
int64_t readPesTimestamp(const uint8_t* p);

// b - a taken modulo 2^33 into [-2^32, 2^32).
int64_t ptsDifference(int64_t a, int64_t b);

}  // namespace qrn
