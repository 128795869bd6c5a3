#include "ElementaryAudio.h"

#include <vector>

#include "../tags/AudioTags.h"

namespace qrn {

namespace {

// Bytes of a tag header, after which the frames of a damaged tag are sought.
constexpr uint64_t kTagHeaderSize = 10;

// True when frames of first's stream follow the frame at pos: one where the
// stream starts where it should (`atStart`: a damaged frame further on does
// not hide the file), kConfirmFrames after junk. A file that ends first
// passes at the start (a file cut short still starts with its first frame);
// after junk the frames must end exactly where the file does.
bool confirmFrames(MediaSource& src, uint64_t pos, const FrameFormat& format, const AudioFrame& first, bool atStart) {
  uint64_t at = pos;
  uint64_t step = first.size;
  int confirm = atStart ? 1 : kConfirmFrames;
  for (int i = 0; i < confirm; ++i) {
    if (step >= src.size() - at) return atStart || (step == src.size() - at && i > 0);
    at += step;
    if (format.headerBytes > src.size() - at) return atStart;
    std::vector<uint8_t> h = src.read(at, format.headerBytes);
    AudioFrame next;
    if (h.size() < format.headerBytes || !format.read(h.data(), h.size(), next) || !sameAudioStream(first, next))
      return false;
    step = next.size;
  }
  return true;
}

// A frame that adds time at pos of window, confirmed in the file.
bool frameAt(MediaSource& src, const std::vector<uint8_t>& window, size_t pos, uint64_t windowAt,
             const FrameFormat& format, bool atStart, AudioFrame& out) {
  AudioFrame f;
  if (format.headerBytes > window.size() - pos || !format.read(window.data() + pos, window.size() - pos, f) ||
      f.samples == 0 || !confirmFrames(src, windowAt + pos, format, f, atStart))
    return false;
  out = f;
  return true;
}

}  // namespace

bool findElementaryAudio(MediaSource& src, const FrameFormat& format, ElementaryAudio& out, uint64_t maxJunk,
                         JunkSearch junk) {
  LeadingTags lead = readLeadingTags(src, nullptr);
  out.hadTag = lead.any;
  // A tag that claims more than the file holds is damaged: the frames may
  // still follow its header.
  uint64_t from = lead.pastEnd ? lead.last + kTagHeaderSize : lead.end;
  if (from >= src.size()) return false;
  std::vector<uint8_t> window = src.read(from, format.headerBytes);
  if (!lead.pastEnd && window.size() == format.headerBytes && frameAt(src, window, 0, from, format, true, out.first)) {
    out.start = from;
    return true;
  }
  if (!lead.any && junk == JunkSearch::AfterTag) return false;
  // Block by block, through the cache that the other stream parsers share.
  uint64_t chunk = 0;
  for (; chunk < maxJunk && from + chunk < src.size(); chunk += kCacheBlock) {
    window = src.read(from + chunk, kCacheBlock + format.headerBytes);
    for (size_t pos = 0; pos < kCacheBlock && pos < window.size(); ++pos) {
      if (frameAt(src, window, pos, from + chunk, format, false, out.first)) {
        out.start = from + chunk + pos;
        return true;
      }
    }
  }
  out.searchBoundReached = chunk >= maxJunk && from + chunk < src.size();
  return false;
}

void readElementaryTags(MediaSource& src, ElementaryAudio& a, MediaInfo& info) {
  if (a.hadTag) readLeadingTags(src, &info);
  a.end = readTrailingTags(src, a.start, info);
}

void describeElementaryAudio(MediaSource& src, const FrameFormat& format, const char* container, ElementaryAudio& a,
                             MediaInfo& info) {
  readElementaryTags(src, a, info);
  info.container = container;
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = a.first.codec;
  s.sampleRate = a.first.sampleRate;
  s.channels = a.first.channels;
  // The file ends inside its first frame.
  if (a.first.size > src.size() - a.start) info.truncated = true;
  FrameStreamDuration length = measureFrameStream(src, a.start, a.end, format, a.first);
  if (length.cut && a.end == src.size()) info.truncated = true;
  s.duration = length.seconds;
  s.bitRate = length.bitRate ? length.bitRate : a.first.bitRate;
  info.duration = s.duration;
  info.streams.push_back(s);
}

}  // namespace qrn
