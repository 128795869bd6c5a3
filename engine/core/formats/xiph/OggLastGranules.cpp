#include "OggLastGranules.h"

#include <algorithm>
#include <cstring>

#include "../common/TailReader.h"

namespace qrn {

namespace {

// Streams are interleaved page by page, so each one's last page lies a few
// pages from the end: a first read of a few usual pages, then doubling up
// to the safety stop, past which streams that ended long before the others
// keep an unknown duration.
constexpr TailBound kLastPages{16 * 1024, 512 * 1024};

bool allFound(const std::vector<uint64_t>& granules) {
  for (uint64_t g : granules)
    if (g == kNoGranule) return false;
  return true;
}

// The granule of each serial's last page in the window that has one.
void scanPages(const uint8_t* data, size_t size, uint64_t at, const std::vector<uint32_t>& serials,
               std::vector<uint64_t>& granules) {
  for (size_t pos = 0; size >= 4 && pos <= size - 4; ++pos) {
    if (data[pos] != 'O' || std::memcmp(data + pos, "OggS", 4) != 0) continue;
    OggPage page;
    if (!parseOggPageHeader(data + pos, size - pos, at + pos, page)) continue;
    size_t whole = page.headerSize + page.bodySize;
    if (whole > size - pos || !oggPageChecksumOk(data + pos, whole)) continue;
    // Later pages of a stream override earlier ones.
    for (size_t i = 0; i < serials.size(); ++i)
      if (serials[i] == page.serial && page.granule != kNoGranule) granules[i] = page.granule;
    pos += whole - 1;
  }
}

}  // namespace

std::vector<uint64_t> lastGranules(MediaSource& src, const std::vector<uint32_t>& serials, uint64_t start,
                                   uint64_t end, MediaInfo& info) {
  std::vector<uint64_t> result(serials.size(), kNoGranule);
  TailReader tail(src, start, kLastPages, end);
  tail.window([&](const uint8_t* data, size_t size) {
    std::fill(result.begin(), result.end(), kNoGranule);
    scanPages(data, size, end - size, serials, result);
    return allFound(result);
  });
  tail.noteStop(info, "last Ogg pages");
  return result;
}

}  // namespace qrn
