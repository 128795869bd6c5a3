// OggPage: the Ogg page header (capture pattern, flags, granule position,
// serial number, lacing values), read by one positioned read, and the page
// checksum for telling real pages from look-alikes in the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../MediaSource.h"

namespace qrn {

constexpr uint8_t kOggContinued = 1;
constexpr uint8_t kOggBeginOfStream = 2;
// Granule position of a page on which no packet ends.
constexpr uint64_t kNoGranule = ~uint64_t(0);
// Header without the lacing values, and the largest page of all.
constexpr size_t kOggPageHeader = 27;
constexpr size_t kMaxOggPage = kOggPageHeader + 255 + 255 * 255;

struct OggPage {
  uint64_t offset = 0;        // of the capture pattern
  uint8_t flags = 0;
  uint64_t granule = kNoGranule;
  uint32_t serial = 0;
  uint8_t segments = 0;
  uint8_t lacing[255] = {};
  uint32_t headerSize = 0;    // 27 plus the lacing values
  uint32_t bodySize = 0;      // sum of the lacing values
  uint64_t bodyOffset() const { return offset + headerSize; }
  uint64_t end() const { return offset + headerSize + bodySize; }
};

// Decodes a page header from n bytes at data (offset is where they lie in
// the file); false when they are not a whole header of stream structure
// version 0.
bool parseOggPageHeader(const uint8_t* data, size_t n, uint64_t offset, OggPage& out);

// The page header at a file offset.
bool readOggPageAt(MediaSource& src, uint64_t offset, OggPage& out);

// True when the n bytes are one whole page with a matching checksum.
bool oggPageChecksumOk(const uint8_t* page, size_t n);

}  // namespace qrn
