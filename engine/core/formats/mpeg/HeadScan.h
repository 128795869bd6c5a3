// HeadScan: a program or transport stream read from its first pack or packet
// in sequential blocks (each a quarter of what was read before, from
// kFirstScanBlock up to kScanBlock, into one buffer) until the parser has
// what the streams it declares should give, bounded by the stream's clock;
// bytes bound only input whose clock stands still (no valid structure).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "Pes.h"
#include "ScanClock.h"

namespace qrn {

// The first block is small so a stream whose parameters come at once costs
// little.
constexpr size_t kFirstScanBlock = 16 * 1024;
// How far the clock runs while a declared audio or video stream has not
// shown its parameters and first time stamp.
constexpr int64_t kDeclaredWait = 10 * kPtsClock;
// Without declared streams: how long the clock runs without a new stream.
constexpr int64_t kQuietWait = 2 * kPtsClock;
// Bytes read while the clock stands still before the scan gives up: the
// input has no valid clock (damage). Clocks come at least every 0.7 s,
// about 4 MB at 48 Mb/s.
constexpr uint64_t kStillClockBytes = 8 * 1024 * 1024;
// Bytes read without a valid pack or packet before the scan gives up: no
// packet of a program stream is longer than 64 KiB, and a transport stream
// is all packets (garbage, zeros, damage).
constexpr uint64_t kNoStructureBytes = 512 * 1024;

enum class ScanStop {
  Done,        // the parser has what it waits for (or its clock bound ran out)
  FileEnd,     // the scan reached the end of the file
  StillClock,  // kStillClockBytes without the clock moving
  NoStructure, // kNoStructureBytes without a valid pack or packet
  Cap,         // a safety cap of the source
};

struct HeadScanResult {
  uint64_t end = 0;  // the file offset the walks covered up to
  ScanStop stop = ScanStop::Done;
};

// Says in info what a scan that stopped at a byte bound or a cap left out.
void noteScanStop(const HeadScanResult& scan, MediaInfo& info);

// Reads from `from` on. walk(data, size, final, fileEnd) walks the bytes
// held (structures cut by the end of the data wait for the next block
// unless final) and returns how many it consumed; done() says whether the
// parser has all it waits for. clock is the one walk advances.
template <class Walk, class Done>
HeadScanResult scanHead(MediaSource& src, uint64_t from, const ScanClock& clock, Walk walk, Done done) {
  // Room for the largest block and a structure cut by its end, taken once:
  // a buffer that grew block by block would land on fresh pages each time,
  // and a page first touched costs more than the bytes read into it.
  std::vector<uint8_t> held;
  held.reserve(2 * kScanBlock);
  uint64_t heldAt = from;
  size_t block = kFirstScanBlock;
  uint64_t lastAdvance = 0, stillSince = from, lastStructures = 0, bareSince = from;
  for (;;) {
    uint64_t at = heldAt + held.size();
    // Never read far past the byte bound of a stretch without structure.
    if (at - bareSince < kNoStructureBytes)
      block = static_cast<size_t>(
          std::min<uint64_t>(block, std::max<uint64_t>(kFirstScanBlock, kNoStructureBytes - (at - bareSince))));
    // Read into the held bytes' own buffer: its memory is reused block
    // after block.
    size_t before = held.size();
    held.resize(before + block);
    size_t got = src.scan(at, held.data() + before, block);
    held.resize(before + got);
    bool fileEnd = at + got >= src.size();
    bool capped = got < block && !fileEnd;
    size_t used = std::min(walk(held.data(), held.size(), fileEnd || capped, fileEnd), held.size());
    uint64_t end = heldAt + held.size();
    // Done first: a walk stopped by the clock bound covered only `used`.
    if (done()) return HeadScanResult{heldAt + used, ScanStop::Done};
    if (fileEnd) return HeadScanResult{end, ScanStop::FileEnd};
    if (capped) return HeadScanResult{end, ScanStop::Cap};
    if (clock.structures() != lastStructures) {
      lastStructures = clock.structures();
      bareSince = end;
    } else if (end - bareSince >= kNoStructureBytes) {
      return HeadScanResult{end, ScanStop::NoStructure};
    }
    if (clock.advances() != lastAdvance) {
      lastAdvance = clock.advances();
      stillSince = end;
    } else if (end - stillSince >= kStillClockBytes) {
      return HeadScanResult{end, ScanStop::StillClock};
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(used));
    heldAt += used;
    // A quarter of what was read so far: the bytes read past the point
    // where the scan could end stay within a quarter of those it needed.
    uint64_t quarter = (heldAt + held.size() - from) / 4;
    block = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(quarter, kFirstScanBlock), kScanBlock));
  }
}

}  // namespace qrn
