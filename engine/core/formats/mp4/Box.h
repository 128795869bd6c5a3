// Box: the ISO base media file format box header (MP4, MOV, M4A), read from
// a bounded reader. Size 1 means a 64-bit size follows the type; size 0
// means the box runs to the end of its parent.
#pragma once

#include <cstdint>
#include <string>

#include "../../ByteReader.h"
#include "../common/BigEndianCode.h"

namespace qrn {

// A header with a 64-bit size; the version and flags of a full box.
constexpr uint32_t kLongHeader = 16;
constexpr uint32_t kFullBoxHeader = 4;
// The first byte of QuickTime's text atoms (©nam, ©ART, ...).
constexpr uint32_t kCopyright = 0xA9;

constexpr bool isQuickTimeTextAtom(uint32_t type) { return type >> 24 == kCopyright; }

// A box type as read from the file, and as printable text.
constexpr uint32_t boxType(const char (&s)[5]) { return bigEndianCode(s); }
inline std::string boxTypeText(uint32_t type) { return bigEndianCodeText(type); }

struct BoxHeader {
  uint32_t type = 0;
  uint64_t size = 0;          // whole box, header included; 0 = to the end of the parent
  uint32_t headerSize = 0;    // 8, or 16 with a 64-bit size
};

// Decodes a header from the first bytes at r (8 or 16); false when they do
// not fit or the size is smaller than the header itself.
bool readBoxHeader(ByteReader& r, BoxHeader& out);

struct Box {
  uint32_t type = 0;
  ByteReader body;            // the part of the body that lies inside the data
  bool cut = false;           // the data ends inside the body
};

// Reads the next child box from r and steps past it. False at the end or on
// a damaged header (which ends the walk).
bool nextBox(ByteReader& r, Box& out);

}  // namespace qrn
