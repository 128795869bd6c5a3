// TailScan: a program or transport stream read back from its end in blocks
// (growing to kScanBlock) until every stream has shown its last time stamps,
// bounded by the stream's clock like the head scan: it stops once the
// blocks read span kDeclaredWait of clock, at the floor (what the head scan
// covered), or at a byte bound where the bytes hold no packets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "HeadScan.h"

namespace qrn {

constexpr size_t kFirstTailBlock = 32 * 1024;

// Says in info what a tail scan that stopped at a byte bound or a cap left
// out; scan.end is the offset it read back to.
void noteTailStop(const HeadScanResult& scan, uint64_t fileSize, MediaInfo& info);

// Reads back from the end of src, never before floor. Each block is walked
// with up to `overlap` bytes of the block after it (kept from that block's
// read), so a structure that starts in the block and ends in the next is
// whole: walk(data, size, dataAt, blockEnd, fileEnd) walks the structures
// that start before blockEnd (an index into data); dataAt is the file
// offset of data. done() says whether the parser has what it looks for;
// clock is the one walk advances. Returns the offset read back to and why
// it stopped.
template <class Walk, class Done>
HeadScanResult scanTail(MediaSource& src, uint64_t floor, size_t overlap, const ScanClock& clock, Walk walk,
                        Done done) {
  uint64_t end = src.size(), bareSince = src.size();
  uint64_t lastStructures = clock.structures();
  size_t block = kFirstTailBlock;
  std::vector<uint8_t> bytes, next;
  std::vector<uint8_t> newer;  // the first bytes of the block after this one
  // Taken once, as in the head scan: fresh pages cost more than the reads.
  bytes.reserve(kScanBlock + overlap);
  next.reserve(overlap);
  newer.reserve(overlap);
  while (end > floor) {
    // Never read far past the byte bound of a stretch without structure.
    block = static_cast<size_t>(
        std::min<uint64_t>(block, std::max<uint64_t>(kFirstScanBlock, kNoStructureBytes - (bareSince - end))));
    uint64_t start = end - std::min<uint64_t>(block, end - floor);
    size_t want = static_cast<size_t>(end - start);
    // The block, then the first bytes of the newer one; the buffers are
    // reused block after block.
    bytes.resize(want);
    if (src.scan(start, bytes.data(), want) != want) return HeadScanResult{end, ScanStop::Cap};
    next.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(overlap, want)));
    bytes.insert(bytes.end(), newer.begin(), newer.end());
    newer.swap(next);
    walk(bytes.data(), bytes.size(), start, want, end == src.size());
    if (done() || clock.span() >= kDeclaredWait) return HeadScanResult{start, ScanStop::Done};
    if (clock.structures() != lastStructures) {
      lastStructures = clock.structures();
      bareSince = start;
    } else if (bareSince - start >= kNoStructureBytes) {
      return HeadScanResult{start, ScanStop::NoStructure};
    }
    end = start;
    block = std::min(block * 2, kScanBlock);
  }
  return HeadScanResult{end, ScanStop::FileEnd};
}

}  // namespace qrn
