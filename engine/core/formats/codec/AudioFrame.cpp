#include "AudioFrame.h"

namespace qrn {

namespace {

// True when `confirm` frames of first's stream follow the frame at pos, or
// the data ends before they all could be seen and dataEnds allows that.
bool confirmed(const uint8_t* data, size_t size, size_t pos, const FrameFormat& format, const AudioFrame& first,
               int confirm, bool dataEnds) {
  size_t at = pos;
  uint32_t step = first.size;
  for (int i = 0; i < confirm; ++i) {
    if (step > size - at) return dataEnds;
    at += step;
    if (format.headerBytes > size - at) return dataEnds;
    AudioFrame next;
    if (!format.read(data + at, size - at, next) || !sameAudioStream(first, next)) return false;
    step = next.size;
  }
  return true;
}

}  // namespace

size_t findAudioFrame(const uint8_t* data, size_t size, size_t from, const FrameFormat& format, AudioFrame& out,
                      int confirm, bool dataEnds) {
  for (size_t pos = from; pos < size && format.headerBytes <= size - pos; ++pos) {
    AudioFrame f;
    if (!format.read(data + pos, size - pos, f) || f.size == 0 || f.samples == 0) continue;
    if (!confirmed(data, size, pos, format, f, confirm, dataEnds)) continue;
    out = f;
    return pos;
  }
  return size;
}

}  // namespace qrn
