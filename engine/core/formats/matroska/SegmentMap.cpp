#include "SegmentMap.h"

#include <algorithm>
#include <vector>

#include "../../ByteReader.h"

#include "Ebml.h"
#include "ElementBody.h"
#include "Ids.h"

namespace qrn {

namespace {

// Top-level elements looked at before the first cluster (Void, CRC and
// unknown ones included).
constexpr int kMaxHeadElements = 256;
// SeekHeads followed, the first included; more are damage or a loop.
constexpr int kMaxSeekHeads = 4;
// SeekHead entries kept (a few kinds of element are looked for; the rest
// are repeats or damage).
constexpr size_t kMaxTargets = 32;
// Top-level elements stepped over past the first cluster when the SeekHead
// does not help: each costs one small read.
constexpr int kMaxFallbackElements = 128;
// Searches for the next top-level element after a damaged one, and how far
// each looks.
constexpr int kMaxResyncs = 4;
constexpr size_t kResyncWindow = 64 * 1024;
// IDs found in one search that are checked as element starts.
constexpr int kMaxCandidates = 64;
constexpr uint32_t kVoid = 0xEC;
// Children of a cluster of unknown size walked to find where it ends.
constexpr int kMaxUnknownClusterChildren = 64;

class Mapper {
 public:
  Mapper(MediaSource& src, uint64_t bodyStart, uint64_t bodyEnd, bool open)
      : src_(src), start_(bodyStart), end_(bodyEnd), open_(open) {}

  SegmentMap run() {
    uint64_t pos = start_;
    bool atCluster = walk(pos, kMaxHeadElements, true);
    followSeekHeads();
    // Without a SeekHead (or one that misses Info or Tracks) the rest of the
    // segment is walked, clusters stepped over by their sizes.
    bool needMore = seekHeads_.empty() || !map_.tracks.found() || !map_.info.found();
    if (atCluster && needMore) {
      walk(pos, kMaxFallbackElements, false);
      followSeekHeads();
    }
    return map_;
  }

 private:
  struct Target {
    uint32_t id;
    uint64_t offset;
  };

  ElementSpot* slotFor(uint32_t id) {
    switch (id) {
      case mkv::kInfo: return &map_.info;
      case mkv::kTracks: return &map_.tracks;
      case mkv::kTags: return &map_.tags;
      case mkv::kChapters: return &map_.chapters;
      case mkv::kAttachments: return &map_.attachments;
      case mkv::kCluster: return &map_.firstCluster;
      default: return nullptr;
    }
  }

  // Records an element found at offset under its ID (the first one wins).
  void record(uint64_t offset, const EbmlHeader& h) {
    uint64_t body = offset + h.headerSize;
    if (h.id == mkv::kSeekHead) {
      addSeekHead(offset);
      return;
    }
    ElementSpot* slot = slotFor(h.id);
    if (!slot || slot->found()) return;
    slot->offset = offset;
    slot->body = body;
    slot->size = h.unknownSize ? end_ - body : h.size;
  }

  // Reads the SeekHeads not read yet and takes the elements they point to.
  void followSeekHeads() {
    for (; seekHeadsRead_ < seekHeads_.size() && seekHeadsRead_ < size_t(kMaxSeekHeads); ++seekHeadsRead_)
      readSeekHead(seekHeads_[seekHeadsRead_]);
    for (const auto& t : targets_) locate(t.id, t.offset);
  }

  void addSeekHead(uint64_t offset) {
    for (uint64_t seen : seekHeads_)
      if (seen == offset) return;
    seekHeads_.push_back(offset);
  }

  // Walks top-level headers from pos; stops at the first cluster when
  // stopAtCluster (true is returned), else steps over clusters. pos is left
  // at the element where the walk stopped.
  bool walk(uint64_t& pos, int maxElements, bool stopAtCluster) {
    for (int i = 0; i < maxElements && pos < end_; ++i) {
      EbmlHeader h;
      bool ok = readEbmlHeaderAt(src_, pos, h) && h.headerSize <= end_ - pos;
      uint64_t body = pos + h.headerSize;
      // A damaged header, or a size that overruns the segment where the
      // file goes on: look for the next top-level element.
      bool overrun = ok && !h.unknownSize && h.size > end_ - body;
      // In a segment that runs to the end of the file (unknown size, or a
      // file cut short) an element past the end is where the file was cut.
      if (overrun && open_ && h.size > src_.size() - std::min(body, src_.size())) {
        record(pos, h);
        map_.cut = true;
        return false;
      }
      if (!ok || overrun) {
        if (!resync(pos)) return false;
        continue;
      }
      record(pos, h);
      if (h.id == mkv::kCluster && stopAtCluster) return true;
      if (h.unknownSize) {
        // Only a cluster may have an unknown size among the segment's
        // children; it ends where the next top-level element starts. Any
        // other is read to the end of the segment.
        if (h.id != mkv::kCluster || !skipUnknownCluster(body, pos)) return false;
        continue;
      }
      pos = body + h.size;
    }
    return false;
  }

  // Moves pos to the next top-level element within kResyncWindow bytes: an
  // ID that starts a header that fits in the segment and is followed by
  // another top-level element, Void padding or the segment's end.
  bool resync(uint64_t& pos) {
    if (resyncs_++ >= kMaxResyncs || pos >= end_) return false;
    std::vector<uint8_t> window = src_.read(pos + 1, kResyncWindow);
    int candidates = 0;
    for (size_t i = 0; window.size() >= 4 && i <= window.size() - 4 && candidates < kMaxCandidates; ++i) {
      uint32_t id = ByteReader::loadBe32(&window[i]);
      if (!mkv::isTopLevel(id) || id == mkv::kSegment || id == mkv::kEbmlHeader) continue;
      ++candidates;
      uint64_t at = pos + 1 + i;
      ByteReader r(&window[i], window.size() - i);
      EbmlHeader h;
      if (!readEbmlHeader(r, h) || h.headerSize > end_ - at) continue;
      if (h.unknownSize) {
        if (h.id != mkv::kCluster) continue;
      } else {
        if (h.size > end_ - at - h.headerSize) continue;
        uint64_t next = at + h.headerSize + h.size;
        EbmlHeader n;
        bool follows = next == end_ || (readEbmlHeaderAt(src_, next, n) && (mkv::isTopLevel(n.id) || n.id == kVoid));
        if (!follows) continue;
      }
      pos = at;
      return true;
    }
    return false;
  }

  // Steps over the children of a cluster of unknown size; pos is set to the
  // top-level element that follows it.
  bool skipUnknownCluster(uint64_t body, uint64_t& pos) {
    uint64_t at = body;
    for (int i = 0; i < kMaxUnknownClusterChildren && at < end_; ++i) {
      EbmlHeader h;
      if (!readEbmlHeaderAt(src_, at, h)) return false;
      if (mkv::isTopLevel(h.id)) {
        pos = at;
        return true;
      }
      if (h.unknownSize || h.headerSize > end_ - at || h.size > end_ - at - h.headerSize) return false;
      at += h.headerSize + h.size;
    }
    return false;
  }

  void readSeekHead(uint64_t offset) {
    EbmlHeader h;
    if (!readEbmlHeaderAt(src_, offset, h) || h.id != mkv::kSeekHead || h.unknownSize) return;
    std::vector<uint8_t> body = readElementBody(src_, offset + h.headerSize, h.size);
    ByteReader r(body.data(), body.size());
    EbmlElement seek;
    while (nextEbmlElement(r, seek) && !seek.unknownSize) {
      if (seek.id != mkv::kSeek) continue;
      uint64_t id = 0, position = 0;
      bool havePosition = false;
      EbmlElement e;
      ByteReader s = seek.body;
      while (nextEbmlElement(s, e) && !e.unknownSize) {
        if (e.id == mkv::kSeekId) id = ebmlUint(e.body);
        if (e.id == mkv::kSeekPosition) position = ebmlUint(e.body), havePosition = true;
      }
      // Positions count from the segment's body; one outside it is damage.
      if (!havePosition || position >= end_ - start_) continue;
      uint64_t at = start_ + position;
      if (id == mkv::kSeekHead)
        addSeekHead(at);
      else if (slotFor(static_cast<uint32_t>(id)) && id != mkv::kCluster && targets_.size() < kMaxTargets)
        targets_.push_back({static_cast<uint32_t>(id), at});
    }
  }

  // Takes a SeekHead's target when the element there is the one announced
  // (a stale or damaged entry may point anywhere).
  void locate(uint32_t id, uint64_t offset) {
    ElementSpot* slot = slotFor(id);
    if (!slot || slot->found()) return;
    EbmlHeader h;
    if (!readEbmlHeaderAt(src_, offset, h) || h.id != id || h.unknownSize) return;
    if (h.headerSize > end_ - offset) return;
    record(offset, h);
  }

  MediaSource& src_;
  uint64_t start_, end_;
  bool open_;
  SegmentMap map_;
  std::vector<uint64_t> seekHeads_;
  size_t seekHeadsRead_ = 0;
  int resyncs_ = 0;
  std::vector<Target> targets_;
};

}  // namespace

SegmentMap mapSegment(MediaSource& src, uint64_t bodyStart, uint64_t bodyEnd, bool open) {
  if (bodyEnd <= bodyStart) return SegmentMap();
  return Mapper(src, bodyStart, bodyEnd, open).run();
}

}  // namespace qrn
