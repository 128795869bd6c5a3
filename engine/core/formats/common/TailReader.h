// TailReader: a file read back from its end, for the structures found there
// (last time stamps, last pages and blocks, trailing tags and indexes).
// The caller sets the bound from the structure it looks for: the offset the
// search may not go before (the structure's start, or what a head scan
// covered), the first read (about one such structure) and the most bytes
// read back. That last figure is only a safety stop: when it ends a search,
// the reader says so (stopped(), noteStop) rather than passing it off as an
// answer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

struct TailBound {
  size_t firstStep = 0;  // bytes read first (window and block mode): about one structure; 0 = all up to `most`
  uint64_t most = 0;     // safety stop: most bytes back from the reader's end ever read (in block mode:
                         // read back in a row without structure)
  size_t steps = 0;      // safety stop in chain mode: most reads; 0 = no count
};

// What a block walk found in one block.
struct TailBlock {
  bool structure = false;  // the block held structure (the safety stop counts afresh)
  bool settled = false;    // the search has what it looks for
};

// How a search from the end finished.
enum class TailEnd {
  Found,       // the caller's test was met
  Floor,       // everything down to the floor was looked at
  SafetyStop,  // the bound's safety stop came first
  Short,       // a read came back short (a cap, or the file shrank)
};

class TailReader {
 public:
  // Reads back from the file's end, never before `floor`; bound as above.
  TailReader(MediaSource& src, uint64_t floor, TailBound bound);
  // The same from `end` instead of the file's end (a region closed by what
  // follows it: trailing tags, the next link of a chain).
  TailReader(MediaSource& src, uint64_t floor, TailBound bound, uint64_t end);

  // Window mode: reads the tail back in growing steps (firstStep, then each
  // as long as all read so far, so bytes are copied a bounded number of
  // times) and after each step calls settled(data, size) on the whole
  // window, which ends at the reader's end; stops when it returns true.
  template <class Settled>
  TailEnd window(Settled settled);

  // Block mode, for streams of packets walked back block by block (the
  // last time stamps of a multiplex): blocks are read through the source's
  // sequential scan, firstStep first, each then twice the last up to
  // kScanBlock, into buffers taken once. Each block is handed to
  // walk(data, size, dataAt, blockEnd, fileEnd) with up to `overlap` bytes of
  // the block after it, so a structure that starts in the block and ends in
  // the next is whole; the walk looks at the structures that start before
  // blockEnd (an index into data; dataAt is data's file offset) and returns
  // a TailBlock. The safety stop is `most` bytes in a row without structure.
  template <class Walk>
  TailEnd blocks(size_t overlap, Walk walk);
  // The offset the last search read back to.
  uint64_t reached() const { return reached_; }

  // Chain mode, for structures that point back to the one before them
  // (a size field before the file's end, a footer before it): exactly n
  // bytes at offset, or empty when they lie before the floor or past the
  // end, beyond the safety stop (then stopped() is true) or could not all
  // be read.
  std::vector<uint8_t> read(uint64_t offset, size_t n);

  // True once the safety stop ended a search.
  bool stopped() const { return stopped_; }
  // When stopped(), notes in info that `what` further back was not looked
  // for ("last pages" -> "last pages further back than 512 KiB from the end").
  void noteStop(MediaInfo& info, const std::string& what) const;

 private:
  MediaSource& src_;
  uint64_t floor_;
  TailBound bound_;
  uint64_t end_;
  uint64_t reached_;
  size_t reads_ = 0;
  bool stopped_ = false;
};

template <class Settled>
TailEnd TailReader::window(Settled settled) {
  std::vector<uint8_t> tail;
  uint64_t start = end_;
  uint64_t most = std::min<uint64_t>(bound_.most, kReadBudget);
  size_t step = bound_.firstStep ? bound_.firstStep : static_cast<size_t>(most);
  for (;;) {
    if (start <= floor_) return TailEnd::Floor;
    if (tail.size() >= most) {
      stopped_ = true;
      return TailEnd::SafetyStop;
    }
    size_t take = static_cast<size_t>(std::min<uint64_t>({uint64_t(step), start - floor_, most - tail.size()}));
    std::vector<uint8_t> more = src_.read(start - take, take);
    if (more.size() != take) return TailEnd::Short;
    more.insert(more.end(), tail.begin(), tail.end());
    tail.swap(more);
    start -= take;
    if (settled(static_cast<const uint8_t*>(tail.data()), tail.size())) return TailEnd::Found;
    step = tail.size();
  }
}

template <class Walk>
TailEnd TailReader::blocks(size_t overlap, Walk walk) {
  uint64_t end = end_, bareSince = end_;
  const size_t first = bound_.firstStep ? bound_.firstStep : kScanBlock;
  size_t block = first;
  std::vector<uint8_t> bytes, next;
  std::vector<uint8_t> newer;  // the first bytes of the block after this one
  // Taken once: a buffer regrown block by block lands on fresh pages, and a
  // page first touched costs more than the bytes read into it.
  bytes.reserve(kScanBlock + overlap);
  next.reserve(overlap);
  newer.reserve(overlap);
  for (;;) {
    reached_ = end;
    if (end <= floor_) return TailEnd::Floor;
    // Never read far past the safety stop.
    block = static_cast<size_t>(
        std::min<uint64_t>(block, std::max<uint64_t>(first, bound_.most - (bareSince - end))));
    uint64_t start = end - std::min<uint64_t>(block, end - floor_);
    size_t want = static_cast<size_t>(end - start);
    bytes.resize(want);
    if (src_.scan(start, bytes.data(), want) != want) return TailEnd::Short;
    next.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(overlap, want)));
    bytes.insert(bytes.end(), newer.begin(), newer.end());
    newer.swap(next);
    TailBlock seen = walk(static_cast<const uint8_t*>(bytes.data()), bytes.size(), start, want, end == src_.size());
    reached_ = start;
    if (seen.settled) return TailEnd::Found;
    if (seen.structure) {
      bareSince = start;
    } else if (bareSince - start >= bound_.most) {
      stopped_ = true;
      return TailEnd::SafetyStop;
    }
    end = start;
    block = std::min(block * 2, kScanBlock);
  }
}

}  // namespace qrn
