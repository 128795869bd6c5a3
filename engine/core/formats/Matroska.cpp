// Matroska and WebM: the EBML header's DocType, then in the Segment the Info
// (duration, timecode scale) and Tracks elements of the head window. Video
// tracks without a default duration get their frame rate from the block
// time codes of the first cluster.
#include "FrameSpacing.h"
#include "Formats.h"
#include "matroska/Ebml.h"
#include "matroska/TrackEntry.h"

namespace qrn {

namespace {

constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr uint32_t kDocType = 0x4282;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimecodeScale = 0x2AD7B1;
constexpr uint32_t kDuration = 0x4489;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kSimpleBlock = 0xA3;
constexpr uint32_t kBlockGroup = 0xA0;
constexpr uint32_t kBlock = 0xA1;
constexpr uint64_t kDefaultTimecodeScale = 1000000;  // ns per tick
constexpr double kNanosPerSecond = 1e9;
constexpr size_t kMaxTracks = 32;
// Block time codes kept per track for the frame spacing.
constexpr size_t kMaxBlockTimes = 64;
// Top-level children of the Segment visited at most (guards damaged files).
constexpr int kMaxSegmentChildren = 4096;
// Durations outside these bounds (seconds) are damage, not media.
constexpr double kMinDuration = 1e-6;
constexpr double kMaxDuration = 1e9;

struct BlockTimes {
  uint32_t track = 0;
  int16_t times[kMaxBlockTimes] = {};
  size_t count = 0;
};

// Track number (a size-style vint) and the signed 16-bit relative time code.
void addBlock(ByteReader r, std::vector<BlockTimes>& all) {
  if (!r.has(1)) return;
  uint8_t first = r.u8();
  int length = 1;
  while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
  if (length > 8) return;
  uint64_t track = first & ((0x80 >> (length - 1)) - 1);
  for (int i = 1; i < length; ++i) track = track << 8 | r.u8();
  int16_t time = static_cast<int16_t>(r.be16());
  if (r.failed()) return;
  for (auto& b : all) {
    if (b.track != track) continue;
    if (b.count < kMaxBlockTimes) b.times[b.count++] = time;
    return;
  }
}

void readCluster(ByteReader r, std::vector<BlockTimes>& all) {
  EbmlElement e;
  while (nextEbmlElement(r, e)) {
    // A cluster of unknown size ends where the next cluster starts.
    if (e.unknownSize || e.id == kCluster) break;
    if (e.id == kSimpleBlock) addBlock(e.body, all);
    if (e.id == kBlockGroup) {
      ByteReader g = e.body;
      EbmlElement b;
      while (nextEbmlElement(g, b) && !b.unknownSize)
        if (b.id == kBlock) addBlock(b.body, all);
    }
  }
}

}  // namespace

bool parseMatroska(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || ByteReader::loadBe32(probe.data()) != kEbmlHeader) return false;
  const auto& head = src.head();
  ByteReader r(head.data(), head.size());
  EbmlElement header;
  if (!nextEbmlElement(r, header) || header.id != kEbmlHeader || header.unknownSize) return false;
  std::string docType = "matroska";
  EbmlElement e;
  while (nextEbmlElement(header.body, e) && !e.unknownSize)
    if (e.id == kDocType) docType = ebmlString(e.body);
  if (docType != "matroska" && docType != "webm") return false;
  info.container = docType == "webm" ? "WebM" : "Matroska";

  EbmlElement segment;
  while (nextEbmlElement(r, segment) && segment.id != kSegment && !segment.unknownSize) {
  }
  if (segment.id != kSegment) return true;
  ByteReader s = segment.body;
  uint64_t scale = kDefaultTimecodeScale;
  double duration = -1;
  bool haveTracks = false, haveCluster = false;
  std::vector<BlockTimes> blocks;
  for (int i = 0; i < kMaxSegmentChildren && nextEbmlElement(s, e); ++i) {
    info.truncated = info.truncated || (e.cut && src.size() <= head.size());
    if (e.id == kInfo) {
      ByteReader in = e.body;
      EbmlElement v;
      while (nextEbmlElement(in, v) && !v.unknownSize) {
        if (v.id == kTimecodeScale && ebmlUint(v.body)) scale = ebmlUint(v.body);
        if (v.id == kDuration) duration = ebmlFloat(v.body);
      }
    } else if (e.id == kTracks && !haveTracks) {
      haveTracks = true;
      ByteReader tr = e.body;
      EbmlElement entry;
      while (nextEbmlElement(tr, entry) && !entry.unknownSize && info.streams.size() < kMaxTracks) {
        StreamInfo st;
        if (entry.id == kTrackEntry && readTrackEntry(entry.body, st)) info.streams.push_back(st);
      }
      for (const auto& st : info.streams)
        if (st.kind == StreamKind::Video && st.frameRate <= 0) blocks.push_back(BlockTimes{st.id, {}, 0});
    } else if (e.id == kCluster) {
      if (!haveCluster) readCluster(e.body, blocks);
      haveCluster = true;
      if (haveTracks) break;
    }
    // An element of unknown size other than a cluster cannot be stepped over;
    // a cluster's children then read as the segment's and are skipped.
    if (e.unknownSize && e.id != kCluster) break;
  }
  double seconds = duration * double(scale) / kNanosPerSecond;
  if (seconds >= kMinDuration && seconds <= kMaxDuration) info.duration = seconds;
  for (auto& b : blocks) {
    int64_t gap = smallestGap(b.times, b.count);
    if (gap <= 0) continue;
    for (auto& st : info.streams)
      if (st.id == b.track && st.kind == StreamKind::Video) st.frameRate = kNanosPerSecond / (double(gap) * double(scale));
  }
  return true;
}

}  // namespace qrn
