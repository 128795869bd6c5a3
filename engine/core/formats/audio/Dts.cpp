// Raw DTS: the first core frame's rate, channels and bit rate ("DTS-HD" when
// an extension substream follows it); the length from the frames.
#include <vector>

#include "../Formats.h"
#include "../codec/DtsHeader.h"
#include "ElementaryAudio.h"

namespace qrn {

bool parseDts(MediaSource& src, MediaInfo& info) {
  const FrameFormat format{readDtsFrame, kDtsHeaderBytes};
  ElementaryAudio a;
  if (!findElementaryAudio(src, format, a)) return false;
  describeElementaryAudio(src, format, "DTS", a, info);
  std::vector<uint8_t> next = src.read(a.start + a.first.size, kDtsHeaderBytes);
  AudioFrame extension;
  if (readDtsFrame(next.data(), next.size(), extension) && extension.samples == 0) info.streams[0].codec = "DTS-HD";
  return true;
}

}  // namespace qrn
