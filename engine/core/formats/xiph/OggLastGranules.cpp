#include "OggLastGranules.h"

#include <algorithm>
#include <cstring>

namespace qrn {

namespace {

// The first chunk read from the end; each further one is twice as large, up
// to kMaxTailChunk.
constexpr size_t kFirstTailChunk = 16 * 1024;
constexpr size_t kMaxTailChunk = 128 * 1024;
// Bytes scanned from the end at most: streams that end long before the
// others keep an unknown duration.
constexpr uint64_t kMaxTailScan = 512 * 1024;

bool allFound(const std::vector<uint64_t>& granules) {
  for (uint64_t g : granules)
    if (g == kNoGranule) return false;
  return true;
}

}  // namespace

std::vector<uint64_t> lastGranules(MediaSource& src, const std::vector<uint32_t>& serials) {
  std::vector<uint64_t> result(serials.size(), kNoGranule);
  uint64_t chunkEnd = src.size();
  size_t chunkSize = kFirstTailChunk;
  uint64_t scanned = 0;
  // The start of the chunk read before (which lies after the current one),
  // for pages that begin in one chunk and end in the next.
  std::vector<uint8_t> following;
  while (chunkEnd > 0 && scanned < kMaxTailScan && !allFound(result)) {
    uint64_t chunkStart = chunkEnd - std::min<uint64_t>(chunkSize, chunkEnd);
    std::vector<uint8_t> buffer = src.read(chunkStart, static_cast<size_t>(chunkEnd - chunkStart));
    if (buffer.size() != chunkEnd - chunkStart) break;
    size_t chunkBytes = buffer.size();
    buffer.insert(buffer.end(), following.begin(), following.end());
    std::vector<uint64_t> inChunk(serials.size(), kNoGranule);
    for (size_t pos = 0; chunkBytes >= 4 && pos < chunkBytes; ++pos) {
      if (buffer[pos] != 'O' || buffer.size() - pos < 4 || std::memcmp(&buffer[pos], "OggS", 4) != 0) continue;
      OggPage page;
      if (!parseOggPageHeader(&buffer[pos], buffer.size() - pos, chunkStart + pos, page)) continue;
      size_t size = page.headerSize + page.bodySize;
      if (size > buffer.size() - pos || !oggPageChecksumOk(&buffer[pos], size)) continue;
      // Later pages of a stream override earlier ones in the same chunk.
      for (size_t i = 0; i < serials.size(); ++i)
        if (serials[i] == page.serial && page.granule != kNoGranule) inChunk[i] = page.granule;
      pos += size - 1;
    }
    for (size_t i = 0; i < serials.size(); ++i)
      if (result[i] == kNoGranule) result[i] = inChunk[i];
    following.assign(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(std::min(chunkBytes, kMaxOggPage)));
    scanned += chunkBytes;
    chunkEnd = chunkStart;
    chunkSize = std::min(chunkSize * 2, kMaxTailChunk);
  }
  return result;
}

}  // namespace qrn
