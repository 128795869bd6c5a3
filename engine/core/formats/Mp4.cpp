// MP4, MOV and M4A: the top-level boxes are found by positioned reads of
// their headers, so a moov box after a large mdat costs a few bytes to reach;
// the moov box itself is read whole (within the read budget) and its tracks
// become the streams.
#include "Formats.h"
#include "mp4/Box.h"
#include "mp4/Fragments.h"
#include "mp4/Track.h"

namespace qrn {

namespace {

// Top-level boxes visited before giving up on finding moov.
constexpr int kMaxTopLevelBoxes = 256;
constexpr size_t kLongHeader = 16;
constexpr size_t kMaxTracks = 32;
// Durations (seconds) outside these bounds are damage, not media.
constexpr double kMinDuration = 1e-6;
constexpr double kMaxDuration = 1e9;

bool plausibleDuration(double seconds) { return seconds >= kMinDuration && seconds <= kMaxDuration; }

bool knownTopLevel(uint32_t type) {
  switch (type) {
    case boxType("ftyp"): case boxType("moov"): case boxType("mdat"): case boxType("free"):
    case boxType("skip"): case boxType("wide"): case boxType("pnot"): case boxType("uuid"):
    case boxType("styp"): case boxType("sidx"): case boxType("moof"): case boxType("meta"):
      return true;
    default:
      return false;
  }
}

const char* brandContainer(uint32_t brand) {
  switch (brand) {
    case boxType("qt  "): return "MOV";
    case boxType("M4A "): case boxType("M4B "): case boxType("M4P "): return "M4A";
    default: return "MP4";
  }
}

// Bytes [offset, offset + n) from the head window when it holds them, else
// by a positioned read (which may come back short).
std::vector<uint8_t> bytesAt(MediaSource& src, uint64_t offset, size_t n) {
  const auto& head = src.head();
  if (offset < head.size()) {
    size_t avail = head.size() - static_cast<size_t>(offset);
    if (n <= avail || head.size() == src.size())
      return std::vector<uint8_t>(head.begin() + static_cast<ptrdiff_t>(offset),
                                  head.begin() + static_cast<ptrdiff_t>(offset + (n < avail ? n : avail)));
  }
  return src.read(offset, n);
}

void readMvhd(ByteReader r, MediaInfo& info) {
  uint8_t version = r.u8();
  r.skip(3);
  r.skip(version == 1 ? 16 : 8);
  uint32_t timescale = r.be32();
  uint64_t duration = version == 1 ? r.be64() : r.be32();
  double seconds = timescale ? double(duration) / timescale : 0;
  if (!r.failed() && plausibleDuration(seconds)) info.duration = seconds;
}

struct Movie {
  uint32_t timescales[kMaxTracks] = {};  // per stream, in the order of info.streams
  bool fragmented = false;               // an mvex box announces movie fragments
  FragmentEnds fragments;
};

void readMoov(ByteReader r, MediaInfo& info, Movie& movie) {
  Box box;
  while (nextBox(r, box)) {
    info.truncated = info.truncated || box.cut;
    if (box.type == boxType("mvhd")) readMvhd(box.body, info);
    if (box.type == boxType("mvex")) {
      movie.fragmented = true;
      readTrackExtends(box.body, movie.fragments);
    }
    if (box.type == boxType("trak") && info.streams.size() < kMaxTracks) {
      StreamInfo s;
      bool cut = false;
      uint32_t timescale = 0;
      if (readTrack(box.body, s, cut, timescale)) {
        movie.timescales[info.streams.size()] = timescale;
        info.streams.push_back(s);
      }
      info.truncated = info.truncated || cut;
    }
  }
}

// A fragmented movie's length is where its last fragment ends; the moov
// box does not know it.
void readFragmentDurations(MediaSource& src, MediaInfo& info, Movie& movie) {
  const auto& head = src.head();
  std::vector<uint8_t> tail;
  if (src.size() > head.size()) tail = src.tail();
  const std::vector<uint8_t>& last = src.size() > head.size() ? tail : head;
  if (!readLastFragment(last.data(), last.size(), movie.fragments)) return;
  for (size_t i = 0; i < info.streams.size(); ++i) {
    StreamInfo& s = info.streams[i];
    TrackEnd* end = movie.fragments.find(s.id);
    uint32_t timescale = movie.timescales[i];
    if (!end || !timescale) continue;
    if (plausibleDuration(double(end->end) / timescale)) {
      s.duration = double(end->end) / timescale;
      if (s.duration > info.duration) info.duration = s.duration;
    }
    if (s.kind == StreamKind::Video && s.frameRate <= 0 && end->defaultDuration)
      s.frameRate = double(timescale) / end->defaultDuration;
  }
}

}  // namespace

bool parseMp4(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& head = src.head(kProbeWindow);
  ByteReader first(head.data(), head.size());
  BoxHeader h;
  if (!readBoxHeader(first, h) || !knownTopLevel(h.type)) return false;

  bool haveFtyp = false, haveMoov = false;
  Movie movie;
  info.container = "MOV";  // QuickTime files may lack ftyp
  uint64_t offset = 0;
  for (int i = 0; i < kMaxTopLevelBoxes && offset < src.size(); ++i) {
    std::vector<uint8_t> hb = bytesAt(src, offset, kLongHeader);
    ByteReader hr(hb.data(), hb.size());
    if (!readBoxHeader(hr, h)) break;
    if (i > 0 && !knownTopLevel(h.type) && !haveMoov && !haveFtyp) break;
    uint64_t left = src.size() - offset;
    uint64_t size = h.size == 0 ? left : h.size;
    if (h.type == boxType("ftyp") && !haveFtyp) {
      std::vector<uint8_t> fb = bytesAt(src, offset + h.headerSize, 4);
      if (fb.size() == 4) info.container = brandContainer(ByteReader::loadBe32(fb.data()));
      haveFtyp = true;
    }
    if (h.type == boxType("moov") && !haveMoov) {
      uint64_t body = size - h.headerSize;
      if (size > left) info.truncated = true;
      uint64_t want = body < left - h.headerSize ? body : left - h.headerSize;
      size_t take = static_cast<size_t>(want < src.budgetLeft() ? want : src.budgetLeft());
      std::vector<uint8_t> mb = bytesAt(src, offset + h.headerSize, take);
      if (mb.size() < body) info.truncated = true;
      readMoov(ByteReader(mb.data(), mb.size()), info, movie);
      haveMoov = true;
    }
    // Size 0 ran to the end; a box past the end was cut.
    if (size >= left) break;
    offset += size;
  }
  if (!haveFtyp && !haveMoov) return false;
  if (movie.fragmented && info.duration < 0) readFragmentDurations(src, info, movie);
  return true;
}

}  // namespace qrn
