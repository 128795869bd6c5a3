// Klv: MXF's key-length-value triplets: 16-byte universal label keys and
// BER-coded lengths, read from the file by positioned reads.
#pragma once

#include <cstdint>
#include <cstring>

#include "../../ByteReader.h"
#include "../../MediaSource.h"

namespace qrn::mxf {

// A universal label or a 16-byte identifier (instance UIDs).
struct Ul {
  uint8_t bytes[16] = {};
  bool operator==(const Ul& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  // True when the first n bytes equal the prefix's.
  bool startsWith(const uint8_t* prefix, size_t n) const { return std::memcmp(bytes, prefix, n) == 0; }
};

// Reads 16 bytes at r into a label; all zero when r is short.
Ul readUl(ByteReader& r);

// Every SMPTE label starts with these four bytes.
constexpr uint8_t kSmptePrefix[4] = {0x06, 0x0E, 0x2B, 0x34};

struct KlvHeader {
  Ul key;
  uint64_t valueAt = 0;       // offset of the value
  uint64_t length = 0;        // of the value
};

// Decodes a BER length at r: short form (below 0x80) or long form with up to
// eight following bytes. False for longer forms or a short reader.
bool readBerLength(ByteReader& r, uint64_t& out);

// Reads the key and length of the triplet at `at`; false when they do not
// fit before `end` or the length is not valid BER. The value may extend past
// `end` (the caller compares it with the bounds it knows).
bool readKlvHeader(MediaSource& src, uint64_t at, uint64_t end, KlvHeader& out);

}  // namespace qrn::mxf
