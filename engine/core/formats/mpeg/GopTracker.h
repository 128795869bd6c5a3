// GopTracker: the earliest presentation time among the pictures of the first
// group of pictures of an MPEG-1/2 video stream. With B-frames the first
// coded picture is not the first one shown, so its PTS is not the answer.
// The group starts at the first sequence or group header (pictures before it
// belong to a group cut off by the start of the file). The answer is
// settled when the group ends, or earlier when its first picture in display
// order (temporal reference 0) came with a time stamp: in a well-formed
// stream no later picture of the group is shown before that one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

class GopTracker {
 public:
  // Feeds the payload of one PES packet (or the part of it in one transport
  // packet); hasPts/pts are the PES header's, given with its first part only.
  void feed(const uint8_t* data, size_t size, bool hasPts, int64_t pts);
  // True once a picture of the first group with a time stamp was seen.
  bool known() const { return known_; }
  // True once the answer is known: the group ended, or its first picture in
  // display order came with a time stamp.
  bool settled() const { return closed_ || firstShown_; }
  // Smallest PTS (90 kHz) of the first group's pictures; valid when known().
  int64_t earliestPts() const { return earliest_; }

 private:
  void picture(uint32_t temporalReference);

  uint32_t window_ = 0xFFFFFFFF;  // last four bytes seen, across packets
  bool started_ = false;          // the first sequence or group header was seen
  bool pending_ = false;          // a PES time stamp awaits its first picture
  int64_t pendingPts_ = 0;
  bool stamped_ = false;          // the current picture took a time stamp
  int64_t stampPts_ = 0;
  int headerBytes_ = 0;           // picture header bytes still to read
  uint32_t headerBits_ = 0;
  uint32_t pictures_ = 0;
  bool closed_ = false;
  bool firstShown_ = false;
  bool known_ = false;
  int64_t earliest_ = 0;
};

}  // namespace qrn
