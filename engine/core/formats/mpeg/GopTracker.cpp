#include "GopTracker.h"

#include "Pes.h"

namespace qrn {

namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kGroupStart = 0xB8;
// The temporal reference is the first 10 bits after the picture start code.
constexpr int kTemporalReferenceBytes = 2;

}  // namespace

void GopTracker::picture(uint32_t temporalReference) {
  if (!stamped_) return;
  if (!known_ || ptsDifference(earliest_, stampPts_) < 0) earliest_ = stampPts_;
  known_ = true;
  if (temporalReference == 0) firstShown_ = true;
}

void GopTracker::feed(const uint8_t* data, size_t size, bool hasPts, int64_t pts) {
  if (closed_) return;
  if (hasPts) {
    // A PES time stamp belongs to the first picture that starts in it.
    pending_ = true;
    pendingPts_ = pts;
  }
  for (size_t i = 0; i < size && !closed_; ++i) {
    window_ = window_ << 8 | data[i];
    if (headerBytes_ > 0) {
      headerBits_ = headerBits_ << 8 | data[i];
      if (--headerBytes_ == 0) picture(headerBits_ >> 6);
    }
    if ((window_ & 0xFFFFFF00u) != 0x00000100u) continue;
    uint8_t code = static_cast<uint8_t>(window_);
    if (code == kGroupStart || code == kSequenceHeader) {
      if (pictures_ > 0) closed_ = true;
      started_ = true;
      continue;
    }
    if (code != kPictureStart) continue;
    // Pictures before the first header still take their PES time stamp.
    stamped_ = pending_;
    stampPts_ = pendingPts_;
    pending_ = false;
    if (!started_) continue;
    ++pictures_;
    headerBytes_ = kTemporalReferenceBytes;
    headerBits_ = 0;
  }
}

}  // namespace qrn
