#include "LastCluster.h"

#include <algorithm>

#include "../common/TailReader.h"
#include "BlockTimes.h"
#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// Clusters written live hold a few seconds each: one of about a second of
// low-rate media is read first, at most one of several seconds of video.
constexpr TailBound kLastClusterSearch{64 * 1024, 1024 * 1024};
// Look-alike Cluster IDs tried per window, and children walked per cluster,
// so that data crafted of them costs a bounded time.
constexpr int kMaxCandidates = 256;
constexpr int kMaxClusterChildren = 16384;
constexpr uint32_t kTimecode = 0xE7;
constexpr uint32_t kBlockDuration = 0x9B;
constexpr uint32_t kCrc32 = 0xBF;
constexpr uint32_t kVoid = 0xEC;
// Children a cluster may hold besides blocks: position, previous size,
// encrypted block, silent tracks, CRC-32, Void.
constexpr uint32_t kOtherChildren[] = {0xA7, 0xAB, 0xAF, 0x5854, kCrc32, kVoid};

bool isClusterChild(uint32_t id) {
  if (id == kTimecode || id == mkv::kSimpleBlock || id == mkv::kBlockGroup) return true;
  return std::find(std::begin(kOtherChildren), std::end(kOtherChildren), id) != std::end(kOtherChildren);
}

struct LastBlock {
  uint64_t track = 0;
  int64_t time = 0, before = 0;  // relative ticks of the track's last two blocks
  size_t count = 0;
  double duration = 0;           // BlockDuration of the last block; 0 = none
};

void addBlock(ByteReader block, double duration, std::vector<LastBlock>& blocks) {
  uint64_t track = 0;
  int16_t time = 0;
  if (!readBlockHead(block, track, time)) return;
  auto it = std::find_if(blocks.begin(), blocks.end(), [&](const LastBlock& b) { return b.track == track; });
  if (it == blocks.end()) it = blocks.insert(blocks.end(), LastBlock{track});
  it->before = it->time;
  it->time = time;
  it->duration = duration;
  ++it->count;
}

// One block group: its Block and its BlockDuration.
void addBlockGroup(ByteReader group, std::vector<LastBlock>& blocks) {
  ByteReader block;
  double duration = 0;
  EbmlElement e;
  while (nextEbmlElement(group, e) && !e.unknownSize) {
    if (e.id == mkv::kBlock) block = e.body;
    if (e.id == kBlockDuration) duration = double(ebmlUint(e.body));
  }
  if (block.size()) addBlock(block, duration, blocks);
}

// How long a track's last block lasts: its own duration, the track's frame,
// else the spacing of its last two blocks.
double lastBlockTicks(const LastBlock& b, const std::vector<TrackFrame>& frames) {
  if (b.duration > 0) return b.duration;
  for (const auto& f : frames)
    if (f.track == b.track && f.ticks > 0) return f.ticks;
  return b.count >= 2 && b.time > b.before ? double(b.time - b.before) : 0;
}

}  // namespace

double clusterEnd(const uint8_t* data, size_t size, const std::vector<TrackFrame>& frames) {
  ByteReader r(data, size);
  EbmlHeader cluster;
  if (!readEbmlHeader(r, cluster) || cluster.id != mkv::kCluster) return -1;
  // A cluster of unknown size, or one the file cuts short, ends with the data.
  ByteReader body = r.sub(cluster.unknownSize ? r.remaining() : cluster.size);
  EbmlHeader h;
  // The time code comes first, after a CRC-32 or Void.
  bool read = readEbmlHeader(body, h);
  for (int i = 0; i < 2 && read && (h.id == kCrc32 || h.id == kVoid) && !h.unknownSize && body.skip(h.size); ++i)
    read = readEbmlHeader(body, h);
  if (!read || h.id != kTimecode || h.unknownSize || h.size == 0 || h.size > 8 || !body.has(h.size)) return -1;
  double start = double(ebmlUint(body.sub(h.size)));
  std::vector<LastBlock> blocks;
  for (int i = 0; i < kMaxClusterChildren && body.remaining(); ++i) {
    if (!readEbmlHeader(body, h)) break;
    if (mkv::isTopLevel(h.id)) break;  // the next top-level element ends a cluster of unknown size
    if (!isClusterChild(h.id) || h.unknownSize) return -1;
    // A child the data cuts short: the file ends inside the last block.
    if (!body.has(h.size)) {
      if (h.id == mkv::kSimpleBlock) addBlock(ByteReader(body.here(), body.remaining()), 0, blocks);
      break;
    }
    ByteReader child = body.sub(h.size);
    if (h.id == mkv::kSimpleBlock) addBlock(child, 0, blocks);
    if (h.id == mkv::kBlockGroup) addBlockGroup(child, blocks);
  }
  if (blocks.empty()) return -1;
  double end = start;
  for (const auto& b : blocks) end = std::max(end, start + double(b.time) + lastBlockTicks(b, frames));
  return end;
}

double lastClusterEnd(MediaSource& src, uint64_t floor, uint64_t end, uint64_t scale,
                      const std::vector<StreamInfo>& streams, MediaInfo& info) {
  if (scale == 0) return -1;
  std::vector<TrackFrame> frames;
  for (const auto& s : streams)
    if (s.frameRate > 0) frames.push_back({s.id, mkv::kNanosPerSecond / s.frameRate / double(scale)});
  double ticks = -1;
  TailReader tail(src, floor, kLastClusterSearch, end);
  tail.window([&](const uint8_t* data, size_t size) {
    // The Cluster ID nearest the end that starts a whole cluster.
    int tried = 0;
    for (size_t at = size >= 4 ? size - 4 : 0; size >= 4 && ticks < 0 && tried < kMaxCandidates; --at) {
      if (data[at] == 0x1F && ByteReader::loadBe32(data + at) == mkv::kCluster) {
        ticks = clusterEnd(data + at, size - at, frames);
        ++tried;
      }
      if (at == 0) break;
    }
    return ticks >= 0;
  });
  tail.noteStop(info, "the last cluster");
  return ticks < 0 ? -1 : ticks * double(scale) / mkv::kNanosPerSecond;
}

}  // namespace qrn
