// Raw AC-3 and E-AC-3: the first frame's rate, channels and bit rate; the
// length from the frames (counted in a small file, sampled in a large one).
#include "../Formats.h"
#include "../codec/Ac3Header.h"
#include "ElementaryAudio.h"

namespace qrn {

bool parseAc3(MediaSource& src, MediaInfo& info) {
  const FrameFormat format{readAc3Frame, kAc3HeaderBytes};
  ElementaryAudio a;
  if (!findElementaryAudio(src, format, a)) return false;
  describeElementaryAudio(src, format, a.first.family == kFamilyEac3 ? "E-AC-3" : "AC-3", a, info);
  return true;
}

}  // namespace qrn
