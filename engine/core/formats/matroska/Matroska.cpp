// Matroska and WebM: the EBML header's DocType, then the Segment's top-level
// elements wherever they lie (see SegmentMap): Info (duration, time code
// scale, title), Tracks, Tags, Chapters and the cover among the
// attachments. Video tracks without a default duration get their frame rate
// from the block time codes of the first cluster. A segment written live
// states no duration: its length is where its last cluster ends.
#include <algorithm>

#include "../../Tags.h"
#include "../Formats.h"
#include "Attachments.h"
#include "BlockTimes.h"
#include "Chapters.h"
#include "Ebml.h"
#include "ElementBody.h"
#include "Ids.h"
#include "LastCluster.h"
#include "SegmentMap.h"
#include "SegmentTags.h"
#include "TrackEntry.h"

namespace qrn {

namespace {

constexpr uint64_t kDefaultTimecodeScale = 1000000;  // ns per tick
constexpr size_t kMaxTracks = 64;
// Elements between the EBML header and the Segment (Void padding) skipped.
constexpr int kMaxElementsBeforeSegment = 16;
// Durations outside these bounds (seconds) are damage, not media.
constexpr double kMinDuration = 1e-6;
constexpr double kMaxDuration = 1e9;

struct Body {
  std::vector<uint8_t> bytes;
  ByteReader reader() const { return ByteReader(bytes.data(), bytes.size()); }
};

Body readSpot(MediaSource& src, const ElementSpot& spot) { return Body{readElementBody(src, spot.body, spot.size)}; }

// The EBML header at the start and its DocType; false when there is none.
bool readDocType(MediaSource& src, EbmlHeader& header, std::string& docType) {
  if (!readEbmlHeaderAt(src, 0, header) || header.id != mkv::kEbmlHeader || header.unknownSize) return false;
  std::vector<uint8_t> body = readElementBody(src, header.headerSize, header.size);
  ByteReader r(body.data(), body.size());
  docType = "matroska";  // the default when the header names none
  EbmlElement e;
  while (nextEbmlElement(r, e) && !e.unknownSize)
    if (e.id == mkv::kDocType) docType = ebmlString(e.body);
  return true;
}

// Steps from pos over the elements before the Segment (Void padding) to the
// Segment's header; false when it is not found, pos where the search ended.
bool findSegment(MediaSource& src, uint64_t& pos, EbmlHeader& segment) {
  for (int i = 0; i < kMaxElementsBeforeSegment && pos < src.size(); ++i) {
    if (!readEbmlHeaderAt(src, pos, segment)) return false;
    if (segment.id == mkv::kSegment) return true;
    uint64_t bodyAt = pos + segment.headerSize;
    if (segment.unknownSize || bodyAt > src.size() || segment.size > src.size() - bodyAt) return false;
    pos = bodyAt + segment.size;
  }
  return false;
}

struct SegmentInfo {
  uint64_t scale = kDefaultTimecodeScale;  // nanoseconds per timecode tick
  double duration = -1;                    // in ticks; negative = none
  std::string title;
};

SegmentInfo readSegmentInfo(ByteReader r) {
  SegmentInfo out;
  EbmlElement v;
  while (nextEbmlElement(r, v) && !v.unknownSize) {
    if (v.id == mkv::kTimecodeScale && ebmlUint(v.body)) out.scale = ebmlUint(v.body);
    if (v.id == mkv::kDuration) out.duration = ebmlFloat(v.body);
    if (v.id == mkv::kTitle) out.title = ebmlText(v.body);
  }
  return out;
}

}  // namespace

bool matroskaSignature(const uint8_t* head, size_t n) {
  return n >= 4 && ByteReader::loadBe32(head) == mkv::kEbmlHeader;
}

bool parseMatroska(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!matroskaSignature(probe.data(), probe.size())) return false;
  EbmlHeader header;
  std::string docType;
  if (!readDocType(src, header, docType) || (docType != "matroska" && docType != "webm")) return false;
  info.container = docType == "webm" ? "WebM" : "Matroska";

  uint64_t pos = header.headerSize + header.size;
  EbmlHeader segment;
  if (!findSegment(src, pos, segment)) {
    info.truncated = pos >= src.size();
    return true;
  }
  uint64_t body = pos + segment.headerSize;
  uint64_t end = src.size();
  bool open = true;
  if (!segment.unknownSize) {
    // A segment larger than what the file holds: the file ends early.
    if (segment.size > src.size() - std::min(body, src.size())) info.truncated = true;
    else end = body + segment.size, open = false;
  }
  SegmentMap map = mapSegment(src, body, end, open);
  info.truncated = info.truncated || map.cut;

  SegmentInfo segmentInfo;
  if (map.info.found()) segmentInfo = readSegmentInfo(readSpot(src, map.info).reader());
  if (map.tracks.found()) {
    Body tracks = readSpot(src, map.tracks);
    ByteReader r = tracks.reader();
    EbmlElement entry;
    while (nextEbmlElement(r, entry) && !entry.unknownSize) {
      StreamInfo st;
      if (entry.id != mkv::kTrackEntry || !readTrackEntry(entry.body, st)) continue;
      if (info.streams.size() == kMaxTracks) {
        noteLeftOut(info, "tracks after the first " + std::to_string(kMaxTracks));
        break;
      }
      info.streams.push_back(st);
    }
  }
  double taggedDuration = -1;
  // The Tags come before the Info title: where both give a title, the
  // Tags' is the one other tools show.
  if (map.tags.found()) taggedDuration = readSegmentTags(readSpot(src, map.tags).reader(), info);
  addTag(info, kTagTitle, segmentInfo.title);
  if (map.chapters.found()) info.chapters = countChapters(readSpot(src, map.chapters).reader());
  if (map.attachments.found()) info.cover = findAttachedCover(src, map.attachments.body, map.attachments.size);
  if (map.firstCluster.found())
    frameRatesFromCluster(src, map.firstCluster.offset, end, segmentInfo.scale, info.streams);

  double seconds = segmentInfo.duration * double(segmentInfo.scale) / mkv::kNanosPerSecond;
  // Files written live have no duration in Info; their muxers may still
  // have left one per track among the tags.
  if (!(seconds >= kMinDuration && seconds <= kMaxDuration)) seconds = taggedDuration;
  // Else the end of the last cluster's last block.
  if (!(seconds >= kMinDuration && seconds <= kMaxDuration) && map.firstCluster.found())
    seconds = lastClusterEnd(src, map.firstCluster.offset, end, segmentInfo.scale, info.streams, info);
  if (seconds >= kMinDuration && seconds <= kMaxDuration) info.duration = seconds;
  return true;
}

}  // namespace qrn
