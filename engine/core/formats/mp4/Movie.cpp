/*
 * Walks a moov box's children by positioned reads into a Movie: the mvhd timescale and duration,
 * up to kMaxTracks traks, the mvex fragment defaults, and udta or meta metadata. describeMovie
 * then turns that Movie into MediaInfo. A track named as another's chapter track becomes a data
 * stream. Track tags are used only when the movie has no items of its own.
 */
#include "Movie.h"

#include <algorithm>
#include <string>

#include "Box.h"

namespace qrn {

namespace {

constexpr size_t kMaxTracks = 32;
// Enough for the longest header read: 4 (version, flags) + 16 (times) + 4 (timescale) + 8 (64-bit
// duration) = 32 bytes.
constexpr size_t kMvhdRead = 32;
constexpr double kMinDuration = 1e-6;
constexpr double kMaxDuration = 1e9;

void readMvhd(ByteReader r, Movie& out) {
  uint8_t version = r.u8();
  r.skip(3);
  // Skips the creation and modification times: 32-bit each in version 0, 64-bit each in version 1.
  r.skip(version == 1 ? 16 : 8);
  uint32_t timescale = r.be32();
  uint64_t duration = version == 1 ? r.be64() : r.be32();
  // A zero timescale or short read leaves both fields at their unknown defaults.
  if (r.failed() || !timescale) return;
  out.timescale = timescale;
  // Example: a timescale of 600 with a duration of 36000 gives 60 seconds.
  double seconds = double(duration) / timescale;
  if (plausibleDuration(seconds)) out.duration = seconds;
}

}  // namespace

bool plausibleDuration(double seconds) { return seconds >= kMinDuration && seconds <= kMaxDuration; }

void readMovie(MediaSource& src, const PlacedBox& moov, Movie& out) {
  BoxWalk walk(src, moov);
  PlacedBox box;
  while (walk.next(box)) {
    switch (box.type) {
      case boxType("mvhd"): {
        std::vector<uint8_t> b = readBody(src, box, kMvhdRead);
        readMvhd(ByteReader(b.data(), b.size()), out);
        break;
      }
      case boxType("trak"): {
        Track track;
        // Traks past the limit are not read at all; only the flag records them.
        if (out.tracks.size() == kMaxTracks) out.tracksLeftOut = true;
        else if (readTrack(src, box, track)) out.tracks.push_back(std::move(track));
        break;
      }
      case boxType("mvex"):
        out.fragmented = true;
        readMovieExtends(src, box, out.fragments);
        break;
      case boxType("udta"): readUserData(src, box, out.metadata); break;
      case boxType("meta"): readMeta(src, box, out.metadata); break;
      default: break;  // unknown boxes are skipped
    }
  }
}

void describeMovie(const Movie& movie, MediaInfo& info) {
  if (movie.tracksLeftOut) noteLeftOut(info, "tracks after the first " + std::to_string(kMaxTracks));
  std::vector<uint32_t> chapterIds;
  for (const Track& t : movie.tracks)
    chapterIds.insert(chapterIds.end(), t.chapterTracks.begin(), t.chapterTracks.end());
  for (const Track& t : movie.tracks) {
    StreamInfo s = t.stream;
    bool chapterList = s.id && std::find(chapterIds.begin(), chapterIds.end(), s.id) != chapterIds.end();
    if (chapterList) {
      // Each sample of a chapter track is one chapter's title.
      s.kind = StreamKind::Data;
      // Only the first chapter track's sample count is kept. A count above UINT32_MAX is not
      // taken.
      if (!info.chapters && t.sampleCount <= UINT32_MAX) info.chapters = static_cast<uint32_t>(t.sampleCount);
    }
    info.streams.push_back(s);
  }
  // Nero's list, where there is one, says the same with less doubt.
  if (movie.metadata.chapters) info.chapters = movie.metadata.chapters;
  info.cover = movie.metadata.cover;
  addMovieTags(movie.metadata, info);
  // A movie without tags of its own (as GStreamer's muxers write it) shows
  // its tracks', the first track's value of a field winning.
  if (!info.tags.empty() || !movie.metadata.itunes.empty() || !movie.metadata.quickTime.empty()) return;
  // The cover comes from the first track whose cover has a type, unless the movie set one.
  for (const Track& t : movie.tracks) {
    addMovieTags(t.metadata, info);
    if (info.cover.type.empty()) info.cover = t.metadata.cover;
  }
}

}  // namespace qrn
