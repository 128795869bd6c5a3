// MP4, MOV and M4A: the top-level boxes are found by positioned reads of
// their headers, so a moov box after a large mdat costs a few bytes to reach;
// inside moov only the small boxes a figure needs are read (see mp4/Movie.h),
// so sample tables and cover art cost nothing however large they are.
// Fragmented movies take their length from the last movie fragment, found
// through the fragment index, the tail, or by walking fragment headers.
#include "../Formats.h"

#include <algorithm>
#include <string>

#include "../common/FrameRateGuess.h"
#include "Box.h"
#include "BoxWalk.h"
#include "Fragments.h"
#include "Movie.h"
#include "../common/TailReader.h"

namespace qrn {

namespace {

// Top-level boxes visited (a fragmented file has two per fragment).
constexpr int kMaxTopLevelBoxes = 256;
// The tail searched for the last fragment: twice the first fragment, so that
// a last fragment as large as the first lies in it, and at least this much;
// fragments too large for the most searched are walked by their headers.
constexpr uint64_t kMinTailSearch = 16 * 1024;
constexpr uint64_t kMaxTailSearch = 512 * 1024;

bool knownTopLevel(uint32_t type) {
  switch (type) {
    case boxType("ftyp"): case boxType("moov"): case boxType("mdat"): case boxType("free"):
    case boxType("skip"): case boxType("wide"): case boxType("pnot"): case boxType("uuid"):
    case boxType("styp"): case boxType("sidx"): case boxType("moof"): case boxType("meta"):
    case boxType("mfra"): case boxType("prft"): case boxType("emsg"):
      return true;
    default:
      return false;
  }
}

// Box types are four printable characters (QuickTime adds ©); anything else
// after the last box is padding or garbage, not a box cut short.
bool printableType(uint32_t type) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    uint32_t c = type >> shift & 0xFF;
    if ((c < 0x20 || c > 0x7E) && c != kCopyright) return false;
  }
  return true;
}

const char* brandContainer(uint32_t brand) {
  switch (brand) {
    case boxType("qt  "): return "MOV";
    case boxType("M4A "): case boxType("M4B "): case boxType("M4P "): return "M4A";
    default: return "MP4";
  }
}

bool moofAt(MediaSource& src, uint64_t offset) {
  uint8_t h[8];
  return offset && src.readExact(offset, h, sizeof h) && ByteReader::loadBe32(h + 4) == boxType("moof");
}

// Where the last movie fragment starts, by the cheapest way the file offers:
// a segment index, the fragment index at the end, or the tail when
// fragments are small enough for it to hold one; 0 when none tells.
// fragmentBytes: the size of the first fragment with its media data.
uint64_t lastFragmentHint(MediaSource& src, uint64_t from, uint64_t indexed, uint64_t fragmentBytes) {
  // A segment index may list only the fragment it precedes.
  if (indexed > from && moofAt(src, indexed)) return indexed;
  uint64_t listed = lastIndexedFragment(src);
  if (moofAt(src, listed)) return listed;
  if (fragmentBytes > kMaxTailSearch / 2) return 0;
  // One read: a last fragment larger than this is walked by its headers.
  size_t search = static_cast<size_t>(std::max<uint64_t>(kMinTailSearch, 2 * fragmentBytes));
  uint64_t found = 0;
  TailReader(src, from, {search, search}).window([&](const uint8_t* tail, size_t size) {
    size_t at = findLastMoof(tail, size);
    if (at != std::string::npos) found = src.size() - size + at;
    return found != 0;
  });
  return found;
}

// The size of a fragment: its moof and the mdat that follows it.
uint64_t fragmentSize(MediaSource& src, const PlacedBox& moof) {
  BoxWalk next(src, moof.end, kWholeFile, 1);
  PlacedBox mdat;
  uint64_t size = moof.end - moof.start;
  if (next.next(mdat) && mdat.type == boxType("mdat")) size += mdat.end - mdat.start;
  return size;
}

struct FragmentWalk {
  bool sawMoof = false;
  size_t walked = 0;          // moof boxes met by the walk
  bool searched = false;      // looked for the last fragment
  bool complete = false;      // the walk reached the end of the file
  PlacedBox last;             // the last moof seen
  SegmentIndex index;         // the first segment index
};

// A fragmented movie's length is where its last fragment ends; the moov
// box does not know it.
void applyFragments(Movie& movie, const FragmentWalk& walk, MediaInfo& info) {
  double longest = -1;
  for (Track& t : movie.tracks) {
    StreamInfo& s = t.stream;
    const TrackEnd* end = movie.fragments.get(s.id);
    if (!end || !t.timescale) continue;
    double seconds = double(end->end) / t.timescale;
    if (walk.complete && end->end && plausibleDuration(seconds)) {
      s.duration = seconds;
      if (seconds > longest) longest = seconds;
    }
    uint32_t frame = end->sampleDuration ? end->sampleDuration : end->defaultDuration;
    // One whole-tick sample duration: the rate is known to a tick in it.
    if (s.kind == StreamKind::Video && s.frameRate <= 0 && frame)
      s.frameRate = frameRateOverTicks(1, frame, t.timescale);
  }
  if (longest > info.duration) info.duration = longest;
  double extends = movie.timescale ? double(movie.fragments.movieDuration) / movie.timescale : 0;
  if (info.duration < 0 && plausibleDuration(extends)) info.duration = extends;
  // A segment index tells the whole length only when it lists the last fragment.
  bool wholeIndex = walk.index.lastSegment && walk.index.lastSegment == walk.last.start;
  if (info.duration < 0 && wholeIndex && plausibleDuration(walk.index.seconds)) info.duration = walk.index.seconds;
}

// Notes a movie fragment met by the walk: the first gives the frame
// durations, the last the end; after the first, the walk jumps to the last
// where the file tells where it is. False when the walk may stop here (the
// movie extends header already tells the length).
bool takeFragment(MediaSource& src, BoxWalk& walk, const PlacedBox& moof, bool haveMoov, Movie& movie,
                  FragmentWalk& fragments) {
  if (!fragments.sawMoof) readMovieFragment(src, moof, movie.fragments);
  fragments.sawMoof = true;
  ++fragments.walked;
  fragments.last = moof;
  if (!haveMoov || !movie.fragmented || fragments.searched) return true;
  fragments.searched = true;
  if (movie.fragments.movieDuration && movie.timescale) return false;
  uint64_t hint = lastFragmentHint(src, moof.start, fragments.index.lastSegment, fragmentSize(src, moof));
  if (hint > moof.start) walk.restartAt(hint);
  return true;
}

}  // namespace

bool mp4Signature(const uint8_t* head, size_t n) {
  if (n < 8) return false;
  uint32_t type = ByteReader::loadBe32(head + 4);
  return type == boxType("ftyp") || type == boxType("moov");
}

bool parseMp4(MediaSource& src, MediaInfo& info) {
  const auto& head = src.head(kProbeWindow);
  ByteReader first(head.data(), head.size());
  BoxHeader h;
  if (!readBoxHeader(first, h) || !knownTopLevel(h.type)) return false;

  bool haveFtyp = false, haveMoov = false;
  Movie movie;
  FragmentWalk fragments;
  info.container = "MOV";  // QuickTime files may lack ftyp
  BoxWalk walk(src, 0, kWholeFile, kMaxTopLevelBoxes);
  PlacedBox box;
  bool junk = false;
  for (int i = 0; walk.next(box); ++i) {
    if (i > 0 && !knownTopLevel(box.type) && !haveMoov && !haveFtyp) break;
    if (!printableType(box.type)) {
      junk = true;
      break;
    }
    // The file is shorter than a box it holds declares.
    if (box.pastFile) info.truncated = true;
    if (box.type == boxType("ftyp") && !haveFtyp) {
      uint8_t brand[4];
      if (box.bodySize() >= 4 && src.readExact(box.body, brand, 4))
        info.container = brandContainer(ByteReader::loadBe32(brand));
      haveFtyp = true;
    } else if (box.type == boxType("moov") && !haveMoov) {
      readMovie(src, box, movie);
      haveMoov = true;
    } else if (box.type == boxType("meta") && !haveMoov) {
      readMeta(src, box, movie.metadata);
    } else if (box.type == boxType("sidx") && fragments.index.seconds < 0) {
      fragments.index = readSegmentIndex(src, box);
    } else if (box.type == boxType("moof") && !takeFragment(src, walk, box, haveMoov, movie, fragments)) {
      break;
    }
  }
  // Only a walk that met the end of the file (or junk after the last box)
  // has seen the last fragment.
  uint64_t stop = walk.position();
  fragments.complete = junk || (!walk.damaged() && (stop >= src.size() || src.size() - stop < 8));
  if (!haveFtyp && !haveMoov) return false;
  if (fragments.sawMoof) readMovieFragment(src, fragments.last, movie.fragments, true);
  info.duration = movie.duration;
  if (movie.fragmented) applyFragments(movie, fragments, info);
  // Too many fragments to walk, and nothing that tells where the last is.
  if (movie.fragmented && info.duration < 0 && walk.boundReached())
    noteLeftOut(info, "movie fragments after the first " + std::to_string(fragments.walked) +
                          " (no index gives the last one, so the length is unknown)");
  describeMovie(movie, info);
  return true;
}

}  // namespace qrn
