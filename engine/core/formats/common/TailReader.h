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
  size_t firstStep = 0;  // bytes read first in window mode: about one structure; 0 = all up to `most`
  uint64_t most = 0;     // safety stop: most bytes back from the reader's end ever read
  size_t steps = 0;      // safety stop in chain mode: most reads; 0 = no count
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

}  // namespace qrn
