#include "Fragments.h"

#include <cstring>
#include <string>

#include "Box.h"
#include "DurationTally.h"

namespace qrn {

namespace {

constexpr uint32_t kBaseDataOffset = 0x01, kDescriptionIndex = 0x02, kDefaultDuration = 0x08;
constexpr uint32_t kRunDataOffset = 0x01, kRunFirstFlags = 0x04, kRunDuration = 0x100, kRunSize = 0x200,
                   kRunFlags = 0x400, kRunCompositionOffset = 0x800;
constexpr size_t kMinMoof = 16;
// trex and mehd are a few fields each.
constexpr size_t kSmallBox = 64;
// A movie fragment's headers are read whole up to this size (some thousand
// samples); of a larger one only that much is read, and runs cut off there
// are not counted.
constexpr size_t kMaxMoofRead = 256 * 1024;
// mfro: version and flags, then the size of the whole mfra box.
constexpr size_t kMfroBox = 16;
// tfra: version and flags, track id, field sizes, entry count.
constexpr size_t kTfraHeader = 16;
constexpr int kMaxIndexTracks = 32;

void readTraf(ByteReader r, FragmentEnds& ends) {
  TrackEnd* track = nullptr;
  uint32_t defaultDuration = 0;
  uint64_t base = 0, total = 0;
  bool haveBase = false;
  DurationTally tally;
  Box box;
  while (nextBox(r, box)) {
    ByteReader b = box.body;
    uint32_t versionFlags = b.be32();
    uint32_t flags = versionFlags & 0xFFFFFF;
    if (box.type == boxType("tfhd")) {
      uint32_t id = b.be32();
      if (b.failed()) continue;
      track = ends.find(id);
      if (track) defaultDuration = track->defaultDuration;
      if (flags & kBaseDataOffset) b.skip(8);
      if (flags & kDescriptionIndex) b.skip(4);
      uint32_t duration = b.be32();
      if ((flags & kDefaultDuration) && !b.failed()) defaultDuration = duration;
    } else if (box.type == boxType("tfdt")) {
      base = versionFlags >> 24 == 1 ? b.be64() : b.be32();
      haveBase = !b.failed();
    } else if (box.type == boxType("trun") && track) {
      uint32_t count = b.be32();
      if (flags & kRunDataOffset) b.skip(4);
      if (flags & kRunFirstFlags) b.skip(4);
      size_t perSample = 4 * (!!(flags & kRunDuration) + !!(flags & kRunSize) + !!(flags & kRunFlags) +
                              !!(flags & kRunCompositionOffset));
      if (b.failed()) continue;
      if (!(flags & kRunDuration)) {
        total += uint64_t(count) * defaultDuration;
        tally.add(defaultDuration, count);
        continue;
      }
      // Each sample's fields must be in the box before the count is trusted;
      // a run cut short leaves the end unknown.
      if (count > b.remaining() / perSample) {
        haveBase = false;
        continue;
      }
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t duration = b.be32();
        total += duration;
        tally.add(duration, 1);
        b.skip(perSample - 4);
      }
    }
  }
  if (!track) return;
  if (haveBase) track->end = base + total;
  if (!track->sampleDuration) track->sampleDuration = tally.dominant();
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
  std::vector<uint8_t> body = readBody(src, moof, kMaxMoofRead);
  ByteReader r(body.data(), body.size());
  Box box;
  while (nextBox(r, box))
    if (box.type == boxType("traf")) readTraf(box.body, ends);
}

uint64_t lastIndexedFragment(MediaSource& src) {
  if (src.size() < kMfroBox) return 0;
  uint8_t mfro[kMfroBox];
  if (!src.readExact(src.size() - kMfroBox, mfro, kMfroBox)) return 0;
  ByteReader r(mfro, kMfroBox);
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

SegmentIndex readSegmentIndex(ByteReader r, uint64_t boxEnd) {
  SegmentIndex out;
  uint8_t version = r.u8();
  r.skip(3 + 4);  // flags, reference id
  uint32_t timescale = r.be32();
  uint64_t earliest = version == 0 ? r.be32() : r.be64();
  uint64_t firstOffset = version == 0 ? r.be32() : r.be64();
  r.skip(2);
  uint16_t count = r.be16();
  // Each reference: type and size, duration, stream access point fields.
  constexpr size_t kReference = 12;
  if (r.failed() || timescale == 0 || count == 0 || count > r.remaining() / kReference) return out;
  uint64_t total = earliest;
  uint64_t at = boxEnd + firstOffset;
  bool media = true;
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t typeAndSize = r.be32();
    total += r.be32();
    r.skip(4);
    // Type 1 points at another index, not at a fragment.
    if (typeAndSize >> 31) media = false;
    if (i + 1 < count) at += typeAndSize & 0x7FFFFFFF;
  }
  out.seconds = double(total) / timescale;
  if (media && at >= boxEnd) out.lastSegment = at;
  return out;
}

}  // namespace qrn
