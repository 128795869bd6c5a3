/*
 * Decodes Ogg page headers, from bytes in hand or from one positioned read at a file offset, and
 * verifies a whole page's checksum. readOggPageAt reads enough bytes for any header and hands them
 * to parseOggPageHeader. The checksum table is built once, on first use.
 */
#include "OggPage.h"

#include <cstring>
#include <vector>

#include "../../ByteReader.h"

namespace qrn {

namespace {

constexpr size_t kChecksumOffset = 22;

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, MSB first, starting
// at zero, with no final inversion.
struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      entries[i] = r;
    }
  }
};

}  // namespace

bool parseOggPageHeader(const uint8_t* data, size_t n, uint64_t offset, OggPage& out) {
  ByteReader r(data, n);
  if (!r.has(kOggPageHeader) || std::memcmp(r.here(), "OggS", 4) != 0) return false;
  r.skip(4);
  if (r.u8() != 0) return false;  // stream structure version
  // Reset here so that bodySize sums from zero; a lacing read that fails still leaves out partly
  // filled.
  out = OggPage();
  out.offset = offset;
  out.flags = r.u8();
  out.granule = r.le64();
  out.serial = r.le32();
  r.skip(8);  // sequence number and checksum
  out.segments = r.u8();
  if (!r.read(out.lacing, out.segments)) return false;
  out.headerSize = static_cast<uint32_t>(kOggPageHeader + out.segments);
  for (int i = 0; i < out.segments; ++i) out.bodySize += out.lacing[i];
  return true;
}

bool readOggPageAt(MediaSource& src, uint64_t offset, OggPage& out) {
  // 27 + 255 bytes cover any header. Near the file's end the read is shorter, and the parse fails
  // when the lacing values do not fit.
  std::vector<uint8_t> bytes = src.read(offset, kOggPageHeader + 255);
  return parseOggPageHeader(bytes.data(), bytes.size(), offset, out);
}

bool oggPageChecksumOk(const uint8_t* page, size_t n) {
  static const CrcTable table;
  if (n < kOggPageHeader) return false;
  uint32_t stored = ByteReader::loadLe32(page + kChecksumOffset);
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    // The checksum field counts as zeros.
    uint8_t b = (i >= kChecksumOffset && i < kChecksumOffset + 4) ? 0 : page[i];
    // The top byte of crc, xored with the next byte, indexes the table, and the result is shifted
    // in MSB first.
    crc = (crc << 8) ^ table.entries[((crc >> 24) ^ b) & 0xFF];
  }
  return crc == stored;
}

}  // namespace qrn
