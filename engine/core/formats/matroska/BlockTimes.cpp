#include "BlockTimes.h"

#include "../common/FrameRateGuess.h"
#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// Children of the cluster visited (blocks of every track).
constexpr int kMaxClusterChildren = 512;
// Bytes read at a block's start: a block group's header and its block's
// track number and time code.
constexpr size_t kBlockHeadBytes = 32;

struct Times {
  uint32_t track = 0;
  std::vector<int64_t> times;
};

void addBlock(ByteReader r, std::vector<Times>& all) {
  uint64_t track = 0;
  int16_t time = 0;
  if (!readBlockHead(r, track, time)) return;
  for (auto& t : all) {
    if (t.track != track) continue;
    if (t.times.size() < kMaxRateTimes) t.times.push_back(time);
    return;
  }
}

// Every track has the times that tell its rate.
bool enough(const std::vector<Times>& all, double ticksPerSecond) {
  for (const auto& t : all)
    if (!timesTellRate(t.times, ticksPerSecond)) return false;
  return true;
}

}  // namespace

bool readBlockHead(ByteReader r, uint64_t& track, int16_t& time) {
  if (!r.has(1)) return false;
  uint8_t first = r.u8();
  int length = 1;
  while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
  if (length > 8) return false;
  track = first & ((0x80 >> (length - 1)) - 1);
  for (int i = 1; i < length; ++i) track = track << 8 | r.u8();
  time = static_cast<int16_t>(r.be16());
  return !r.failed();
}

void frameRatesFromCluster(MediaSource& src, uint64_t offset, uint64_t end, uint64_t scale,
                           std::vector<StreamInfo>& streams) {
  std::vector<Times> all;
  for (const auto& s : streams)
    if (s.kind == StreamKind::Video && s.frameRate <= 0) all.push_back(Times{s.id, {}});
  if (all.empty() || scale == 0) return;
  double ticksPerSecond = mkv::kNanosPerSecond / double(scale);
  EbmlHeader cluster;
  if (!readEbmlHeaderAt(src, offset, cluster) || cluster.id != mkv::kCluster) return;
  uint64_t pos = offset + cluster.headerSize;
  if (!cluster.unknownSize && cluster.size < end - std::min(end, pos)) end = pos + cluster.size;
  for (int i = 0; i < kMaxClusterChildren && pos < end && !enough(all, ticksPerSecond); ++i) {
    EbmlHeader h;
    // A cluster of unknown size ends where the next top-level element starts.
    if (!readEbmlHeaderAt(src, pos, h) || h.unknownSize || mkv::isTopLevel(h.id)) break;
    uint64_t body = pos + h.headerSize;
    if (h.id == mkv::kSimpleBlock || h.id == mkv::kBlockGroup) {
      std::vector<uint8_t> head = src.read(body, static_cast<size_t>(std::min<uint64_t>(h.size, kBlockHeadBytes)));
      ByteReader r(head.data(), head.size());
      if (h.id == mkv::kSimpleBlock) addBlock(r, all);
      EbmlElement b;
      while (h.id == mkv::kBlockGroup && nextEbmlElement(r, b) && !b.unknownSize)
        if (b.id == mkv::kBlock) addBlock(b.body, all);
    }
    if (h.size > end - std::min(end, body)) break;
    pos = body + h.size;
  }
  for (auto& t : all) {
    double fps = frameRateFromTimes(t.times, ticksPerSecond);
    if (fps <= 0) continue;
    for (auto& s : streams)
      if (s.id == t.track && s.kind == StreamKind::Video) s.frameRate = fps;
  }
}

}  // namespace qrn
