#include "Fragments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Box.h"
#include "DurationTally.h"
#include "../common/TailReader.h"

namespace qrn {

namespace {

constexpr uint32_t kBaseDataOffset = 0x01, kDescriptionIndex = 0x02, kDefaultDuration = 0x08;
constexpr uint32_t kRunDataOffset = 0x01, kRunFirstFlags = 0x04, kRunDuration = 0x100, kRunSize = 0x200,
                   kRunFlags = 0x400, kRunCompositionOffset = 0x800;
constexpr size_t kMinMoof = 16;
// trex and mehd are a few fields each.
constexpr size_t kSmallBox = 64;
// tfhd: version and flags, track id, base data offset, description index,
// default duration; tfdt: version and flags, a 64-bit time.
constexpr size_t kTfhdRead = 24;
constexpr size_t kTfdtRead = 12;
// trun: version and flags, sample count, data offset, first sample flags.
constexpr size_t kTrunHeadRead = 16;
// A run's sample table is read in pieces of about this size, so a fragment
// of any number of samples is summed without holding it whole.
constexpr size_t kRunPiece = 64 * 1024;
// sidx before its references: version and flags, reference id, timescale,
// two times of up to 64 bits, reserved bits, the count; each reference is
// 12 bytes.
constexpr size_t kSidxHeadRead = 32;
constexpr size_t kReference = 12;
// mfro: version and flags, then the size of the whole mfra box.
constexpr size_t kMfroBox = 16;
// tfra: version and flags, track id, field sizes, entry count.
constexpr size_t kTfraHeader = 16;
constexpr int kMaxIndexTracks = 32;

// What a track fragment adds to its track: the decode time after its last
// sample, as far as its runs tell.
struct TrafSum {
  TrackEnd* track = nullptr;
  uint32_t defaultDuration = 0;
  uint64_t base = 0, total = 0;
  bool haveBase = false;
  DurationTally tally;
};

// Adds the durations of `count` samples whose table starts at `at`, each
// entry perSample bytes with the duration first; false when the file ends
// inside the table.
bool sumRunTable(MediaSource& src, uint64_t at, uint32_t count, size_t perSample, TrafSum& t) {
  const size_t perPiece = kRunPiece / perSample;
  for (uint32_t left = count; left > 0;) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, perPiece));
    std::vector<uint8_t> b = src.read(at, n * perSample);
    if (b.size() < n * perSample) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t duration = ByteReader::loadBe32(b.data() + i * perSample);
      t.total += duration;
      t.tally.add(duration, 1);
    }
    at += uint64_t(n) * perSample;
    left -= n;
  }
  return true;
}

void readRun(MediaSource& src, const PlacedBox& trun, TrafSum& t) {
  std::vector<uint8_t> head = readBody(src, trun, kTrunHeadRead);
  ByteReader b(head.data(), head.size());
  uint32_t flags = b.be32() & 0xFFFFFF;
  uint32_t count = b.be32();
  if (flags & kRunDataOffset) b.skip(4);
  if (flags & kRunFirstFlags) b.skip(4);
  if (b.failed()) return;
  if (!(flags & kRunDuration)) {
    t.total += uint64_t(count) * t.defaultDuration;
    t.tally.add(t.defaultDuration, count);
    return;
  }
  size_t perSample = 4 * (1 + !!(flags & kRunSize) + !!(flags & kRunFlags) + !!(flags & kRunCompositionOffset));
  uint64_t table = trun.body + b.pos();
  // Each sample's fields must be in the box before the count is trusted; a
  // run cut short leaves the end unknown.
  if (table > trun.end || count > (trun.end - table) / perSample || !sumRunTable(src, table, count, perSample, t))
    t.haveBase = false;
}

void readTrackHeader(MediaSource& src, const PlacedBox& tfhd, FragmentEnds& ends, TrafSum& t) {
  std::vector<uint8_t> body = readBody(src, tfhd, kTfhdRead);
  ByteReader b(body.data(), body.size());
  uint32_t flags = b.be32() & 0xFFFFFF;
  uint32_t id = b.be32();
  if (b.failed()) return;
  t.track = ends.find(id);
  if (!t.track) return;
  t.defaultDuration = t.track->defaultDuration;
  if (flags & kBaseDataOffset) b.skip(8);
  if (flags & kDescriptionIndex) b.skip(4);
  uint32_t duration = b.be32();
  if ((flags & kDefaultDuration) && !b.failed()) t.defaultDuration = duration;
}

void readTraf(MediaSource& src, const PlacedBox& traf, FragmentEnds& ends) {
  TrafSum t;
  BoxWalk walk(src, traf);
  PlacedBox box;
  while (walk.next(box)) {
    if (box.type == boxType("tfhd")) {
      readTrackHeader(src, box, ends, t);
    } else if (box.type == boxType("tfdt")) {
      std::vector<uint8_t> body = readBody(src, box, kTfdtRead);
      ByteReader b(body.data(), body.size());
      uint8_t version = b.u8();
      b.skip(3);
      t.base = version == 1 ? b.be64() : b.be32();
      t.haveBase = !b.failed();
    } else if (box.type == boxType("trun") && t.track) {
      readRun(src, box, t);
    }
  }
  if (!t.track) return;
  if (t.haveBase) t.track->end = t.base + t.total;
  if (!t.track->sampleDuration) t.track->sampleDuration = t.tally.dominant();
}

// The fields of one tfra entry after its time: the moof offset.
uint64_t lastEntryOffset(MediaSource& src, const PlacedBox& tfra) {
  if (tfra.bodySize() < kTfraHeader) return 0;
  std::vector<uint8_t> head = readBody(src, tfra, kTfraHeader);
  ByteReader r(head.data(), head.size());
  uint8_t version = r.u8();
  r.skip(3 + 4);
  uint32_t sizes = r.be32();
  uint32_t count = r.be32();
  if (r.failed() || count == 0) return 0;
  // Each entry: time and moof offset (64-bit in version 1), then the traf,
  // trun and sample numbers in 1 to 4 bytes each.
  uint64_t fieldBytes = version == 1 ? 16 : 8;
  uint64_t entry = fieldBytes + ((sizes >> 4 & 3) + 1) + ((sizes >> 2 & 3) + 1) + ((sizes & 3) + 1);
  if (count > (tfra.bodySize() - kTfraHeader) / entry) return 0;
  uint64_t at = tfra.body + kTfraHeader + (count - 1) * entry;
  uint8_t bytes[16];
  if (!src.readExact(at, bytes, static_cast<size_t>(fieldBytes))) return 0;
  ByteReader e(bytes, static_cast<size_t>(fieldBytes));
  if (version == 1) {
    e.skip(8);
    return e.be64();
  }
  e.skip(4);
  return e.be32();
}

}  // namespace

TrackEnd* FragmentEnds::find(uint32_t trackId) {
  for (size_t i = 0; i < count; ++i)
    if (tracks[i].trackId == trackId) return &tracks[i];
  if (count == kMaxFragmentTracks) return nullptr;
  tracks[count].trackId = trackId;
  return &tracks[count++];
}

const TrackEnd* FragmentEnds::get(uint32_t trackId) const {
  for (size_t i = 0; i < count; ++i)
    if (tracks[i].trackId == trackId) return &tracks[i];
  return nullptr;
}

void readMovieExtends(MediaSource& src, const PlacedBox& mvex, FragmentEnds& ends) {
  BoxWalk walk(src, mvex);
  PlacedBox box;
  while (walk.next(box)) {
    std::vector<uint8_t> body;
    if (box.type == boxType("trex") || box.type == boxType("mehd")) body = readBody(src, box, kSmallBox);
    ByteReader b(body.data(), body.size());
    if (box.type == boxType("trex")) {
      b.skip(kFullBoxHeader);
      uint32_t trackId = b.be32();
      b.skip(4);
      uint32_t duration = b.be32();
      TrackEnd* t = b.failed() ? nullptr : ends.find(trackId);
      if (t) t->defaultDuration = duration;
    } else if (box.type == boxType("mehd")) {
      uint8_t version = b.u8();
      b.skip(3);
      uint64_t duration = version == 1 ? b.be64() : b.be32();
      if (!b.failed()) ends.movieDuration = duration;
    }
  }
}

void readMovieFragment(MediaSource& src, const PlacedBox& moof, FragmentEnds& ends, bool onlyThis) {
  if (onlyThis)
    for (size_t i = 0; i < ends.count; ++i) ends.tracks[i].end = 0;
  BoxWalk walk(src, moof);
  PlacedBox box;
  while (walk.next(box))
    if (box.type == boxType("traf")) readTraf(src, box, ends);
}

uint64_t lastIndexedFragment(MediaSource& src) {
  // The mfro box ends the file; the mfra it closes lies within its 32-bit
  // size of the end, and is walked by its boxes from there.
  if (src.size() < kMfroBox) return 0;
  std::vector<uint8_t> mfro = TailReader(src, 0, {0, kMfroBox}).read(src.size() - kMfroBox, kMfroBox);
  if (mfro.empty()) return 0;
  ByteReader r(mfro.data(), kMfroBox);
  uint32_t boxSize = r.be32();
  uint32_t type = r.be32();
  r.skip(kFullBoxHeader);
  uint32_t mfraSize = r.be32();
  // The mfra box ends the file and its last child is this mfro.
  if (boxSize != kMfroBox || type != boxType("mfro") || mfraSize < kMfroBox + 8 || mfraSize > src.size())
    return 0;
  BoxWalk top(src, src.size() - mfraSize, src.size(), 1);
  PlacedBox mfra;
  if (!top.next(mfra) || mfra.type != boxType("mfra")) return 0;
  BoxWalk walk(src, mfra);
  PlacedBox box;
  uint64_t last = 0;
  for (int tracks = 0; tracks < kMaxIndexTracks && walk.next(box);) {
    if (box.type != boxType("tfra")) continue;
    ++tracks;
    uint64_t offset = lastEntryOffset(src, box);
    if (offset < src.size() && offset > last) last = offset;
  }
  return last;
}

size_t findLastMoof(const uint8_t* data, size_t size) {
  // Search backwards for a "moof" type whose size field fits the data.
  for (size_t at = size >= kMinMoof ? size - kMinMoof : 0; at >= 4 && size >= kMinMoof; --at) {
    if (std::memcmp(data + at, "moof", 4) != 0) continue;
    size_t start = at - 4;
    uint32_t boxSize = ByteReader::loadBe32(data + start);
    if (boxSize < kMinMoof || boxSize > size - start) continue;
    return start;
  }
  return std::string::npos;
}

SegmentIndex readSegmentIndex(MediaSource& src, const PlacedBox& sidx) {
  SegmentIndex out;
  std::vector<uint8_t> head = readBody(src, sidx, kSidxHeadRead);
  ByteReader r(head.data(), head.size());
  uint8_t version = r.u8();
  r.skip(3 + 4);  // flags, reference id
  uint32_t timescale = r.be32();
  uint64_t earliest = version == 0 ? r.be32() : r.be64();
  uint64_t firstOffset = version == 0 ? r.be32() : r.be64();
  r.skip(2);
  uint16_t count = r.be16();
  uint64_t table = sidx.body + r.pos();
  if (r.failed() || timescale == 0 || count == 0 || table > sidx.end || count > (sidx.end - table) / kReference)
    return out;
  // The references, read in pieces: type and size, duration, stream access
  // point fields.
  uint64_t total = earliest, at = sidx.end + firstOffset;
  bool media = true;
  for (uint32_t i = 0; i < count;) {
    uint32_t n = std::min<uint32_t>(count - i, kRunPiece / kReference);
    std::vector<uint8_t> refs = src.read(table + uint64_t(i) * kReference, n * kReference);
    if (refs.size() < n * kReference) return out;
    for (uint32_t k = 0; k < n; ++k, ++i) {
      uint32_t typeAndSize = ByteReader::loadBe32(refs.data() + k * kReference);
      total += ByteReader::loadBe32(refs.data() + k * kReference + 4);
      // Type 1 points at another index, not at a fragment.
      if (typeAndSize >> 31) media = false;
      if (i + 1 < count) at += typeAndSize & 0x7FFFFFFF;
    }
  }
  out.seconds = double(total) / timescale;
  if (media && at >= sidx.end) out.lastSegment = at;
  return out;
}

}  // namespace qrn
