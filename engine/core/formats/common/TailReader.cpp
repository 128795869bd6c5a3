/*
 * Implements chain-mode reads and the note of a safety stop. The constructors clamp the end to the
 * file's size, and reached starts there.
 */
#include "TailReader.h"

#include <algorithm>

namespace qrn {

TailReader::TailReader(MediaSource& src, uint64_t floor, TailBound bound) : TailReader(src, floor, bound, src.size()) {}

TailReader::TailReader(MediaSource& src, uint64_t floor, TailBound bound, uint64_t end)
    : src_(src), floor_(floor), bound_(bound), end_(std::min(end, src.size())), reached_(end_) {}

std::vector<uint8_t> TailReader::read(uint64_t offset, size_t n) {
  // Requests outside the floor and end are refused without counting a read or setting stopped.
  if (offset < floor_ || offset > end_ || n > end_ - offset) return {};
  // The safety stop counts bytes back from the reader's end to the offset, or reads made when
  // steps is set.
  if (end_ - offset > bound_.most || (bound_.steps && reads_ >= bound_.steps)) {
    stopped_ = true;
    return {};
  }
  ++reads_;
  std::vector<uint8_t> bytes = src_.read(offset, n);
  if (bytes.size() != n) return {};
  return bytes;
}

void TailReader::noteStop(MediaInfo& info, const std::string& what) const {
  if (!stopped_) return;
  uint64_t most = bound_.most;
  // The bound is shown in its largest whole unit: 524288 gives 512 KiB, 1536 gives 1536 bytes.
  std::string span = most % (1024 * 1024) == 0 ? std::to_string(most / (1024 * 1024)) + " MiB"
                     : most % 1024 == 0       ? std::to_string(most / 1024) + " KiB"
                                              : std::to_string(most) + " bytes";
  if (bound_.steps && reads_ >= bound_.steps)
    noteLeftOut(info, what + " further back than " + std::to_string(bound_.steps) + " reads from the end");
  else
    noteLeftOut(info, what + " further back than " + span + " from the end");
}

}  // namespace qrn
