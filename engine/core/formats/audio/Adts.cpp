// Raw AAC in ADTS frames: the first frame's profile, rate and channels; the
// length from the frames (counted in a small file, sampled in a large one).
#include "../Formats.h"
#include "../codec/AdtsHeader.h"
#include "ElementaryAudio.h"

namespace qrn {

bool parseAdts(MediaSource& src, MediaInfo& info) {
  const FrameFormat format{readAdtsFrame, kAdtsHeaderBytes};
  ElementaryAudio a;
  if (!findElementaryAudio(src, format, a)) return false;
  describeElementaryAudio(src, format, "ADTS AAC", a, info);
  return true;
}

}  // namespace qrn
