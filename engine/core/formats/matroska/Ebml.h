// Ebml: element headers and values of EBML, the binary layout of Matroska
// and WebM. IDs keep their length marker bits (as the format lists them);
// sizes lose theirs, and an all-ones size means "unknown".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaSource.h"

namespace qrn {

struct EbmlElement {
  uint32_t id = 0;
  bool unknownSize = false;   // the body runs until an element that cannot be its child
  ByteReader body;            // the part of the body inside the data (all of it when unknownSize)
};

// Reads the next element header at r; for a known size steps r past the body,
// for an unknown size leaves r at the body's start. False on a damaged header
// or at the end of the data.
bool nextEbmlElement(ByteReader& r, EbmlElement& out);

// An element header read from the file.
struct EbmlHeader {
  uint32_t id = 0;
  bool unknownSize = false;
  uint64_t size = 0;          // declared body size; meaningless when unknownSize
  uint32_t headerSize = 0;    // bytes of ID and size field
};

// Longest element header: a 4-byte ID and an 8-byte size.
constexpr size_t kMaxEbmlHeader = 12;

// Decodes the element header at r's position and steps past it; false on a
// damaged header or when the data ends inside it.
bool readEbmlHeader(ByteReader& r, EbmlHeader& out);

// The element header at a file offset, by one positioned read.
bool readEbmlHeaderAt(MediaSource& src, uint64_t offset, EbmlHeader& out);

// Appends an element header (the ID, then the size as an 8-byte field) to out.
void appendEbmlHeader(std::vector<uint8_t>& out, uint32_t id, uint64_t size);

// Values: big-endian unsigned of up to 8 bytes, IEEE float of 4 or 8 bytes,
// and ASCII strings (cut at the first zero byte, at most kMaxEbmlString
// bytes). Text (UTF-8) goes through tagText.
constexpr size_t kMaxEbmlString = 64;
uint64_t ebmlUint(ByteReader body);
double ebmlFloat(ByteReader body);
std::string ebmlString(ByteReader body);
std::string ebmlText(ByteReader body);

}  // namespace qrn
