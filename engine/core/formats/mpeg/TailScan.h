// TailScan: a program or transport stream read back from its end until
// every stream has shown its last time stamps, bounded by the stream's clock
// like the head scan: it stops once the blocks read span kDeclaredWait of
// clock, at the floor (what the head scan covered), or at a byte bound where
// the bytes hold no packets. The reading is the TailReader's block mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../common/TailReader.h"
#include "HeadScan.h"

namespace qrn {

constexpr size_t kFirstTailBlock = 32 * 1024;

// Says in info what a tail scan that stopped at a byte bound or a cap left
// out; scan.end is the offset it read back to.
void noteTailStop(const HeadScanResult& scan, uint64_t fileSize, MediaInfo& info);

// Reads back from the end of src, never before floor, each block with up to
// `overlap` bytes of the block after it: walk(data, size, dataAt, blockEnd,
// fileEnd) as in TailReader::blocks, returning nothing. done() says whether
// the parser has what it looks for; clock is the one walk advances. Returns
// the offset read back to and why it stopped.
template <class Walk, class Done>
HeadScanResult scanTail(MediaSource& src, uint64_t floor, size_t overlap, const ScanClock& clock, Walk walk,
                        Done done) {
  TailReader tail(src, floor, {kFirstTailBlock, kNoStructureBytes});
  uint64_t lastStructures = clock.structures();
  TailEnd end = tail.blocks(overlap, [&](const uint8_t* data, size_t size, uint64_t dataAt, size_t blockEnd,
                                         bool fileEnd) {
    walk(data, size, dataAt, blockEnd, fileEnd);
    TailBlock seen;
    seen.settled = done() || clock.span() >= kDeclaredWait;
    seen.structure = clock.structures() != lastStructures;
    lastStructures = clock.structures();
    return seen;
  });
  return HeadScanResult{tail.reached(), end == TailEnd::Found        ? ScanStop::Done
                                        : end == TailEnd::Floor      ? ScanStop::FileEnd
                                        : end == TailEnd::SafetyStop ? ScanStop::NoStructure
                                                                     : ScanStop::Cap};
}

}  // namespace qrn
