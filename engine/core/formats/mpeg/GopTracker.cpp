#include "GopTracker.h"

#include "Pes.h"

namespace qrn {

namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kGroupStart = 0xB8;

}  // namespace

void GopTracker::feed(const uint8_t* data, size_t size, bool hasPts, int64_t pts) {
  if (closed_) return;
  if (hasPts) {
    // A PES time stamp belongs to the first picture that starts in it.
    pending_ = true;
    pendingPts_ = pts;
  }
  for (size_t i = 0; i < size; ++i) {
    window_ = window_ << 8 | data[i];
    if ((window_ & 0xFFFFFF00u) != 0x00000100u) continue;
    uint8_t code = static_cast<uint8_t>(window_);
    if ((code == kGroupStart || code == kSequenceHeader) && pictures_ > 0) {
      closed_ = true;
      return;
    }
    if (code != kPictureStart) continue;
    ++pictures_;
    if (!pending_) continue;
    pending_ = false;
    if (!known_ || ptsDifference(earliest_, pendingPts_) < 0) earliest_ = pendingPts_;
    known_ = true;
  }
}

}  // namespace qrn
