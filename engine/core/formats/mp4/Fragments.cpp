#include "Fragments.h"

#include <cstring>

#include "Box.h"

namespace qrn {

namespace {

constexpr uint32_t kFullBoxHeader = 4;
constexpr uint32_t kBaseDataOffset = 0x01, kDescriptionIndex = 0x02, kDefaultDuration = 0x08;
constexpr uint32_t kRunDataOffset = 0x01, kRunFirstFlags = 0x04, kRunDuration = 0x100, kRunSize = 0x200,
                   kRunFlags = 0x400, kRunCompositionOffset = 0x800;
constexpr size_t kMinMoof = 16;

void readTraf(ByteReader r, FragmentEnds& ends) {
  TrackEnd* track = nullptr;
  uint64_t base = 0, total = 0;
  bool haveBase = false;
  Box box;
  while (nextBox(r, box)) {
    ByteReader b = box.body;
    uint32_t versionFlags = b.be32();
    uint32_t flags = versionFlags & 0xFFFFFF;
    if (box.type == boxType("tfhd")) {
      track = ends.find(b.be32());
      if (flags & kBaseDataOffset) b.skip(8);
      if (flags & kDescriptionIndex) b.skip(4);
      uint32_t duration = b.be32();
      if (track && (flags & kDefaultDuration) && !b.failed()) track->defaultDuration = duration;
    } else if (box.type == boxType("tfdt")) {
      base = versionFlags >> 24 == 1 ? b.be64() : b.be32();
      haveBase = !b.failed();
    } else if (box.type == boxType("trun") && track) {
      uint32_t count = b.be32();
      if (flags & kRunDataOffset) b.skip(4);
      if (flags & kRunFirstFlags) b.skip(4);
      size_t perSample = 4 * (!!(flags & kRunDuration) + !!(flags & kRunSize) + !!(flags & kRunFlags) +
                              !!(flags & kRunCompositionOffset));
      if (!(flags & kRunDuration)) {
        total += uint64_t(count) * track->defaultDuration;
        continue;
      }
      // Each sample's fields must be in the box before the count is trusted.
      if (b.failed() || count > b.remaining() / perSample) continue;
      for (uint32_t i = 0; i < count; ++i) {
        total += b.be32();
        b.skip(perSample - 4);
      }
    }
  }
  if (track && haveBase) track->end = base + total;
}

}  // namespace

TrackEnd* FragmentEnds::find(uint32_t trackId) {
  for (size_t i = 0; i < count; ++i)
    if (tracks[i].trackId == trackId) return &tracks[i];
  if (count == kMaxFragmentTracks) return nullptr;
  tracks[count].trackId = trackId;
  return &tracks[count++];
}

void readTrackExtends(ByteReader mvex, FragmentEnds& ends) {
  Box box;
  while (nextBox(mvex, box)) {
    if (box.type != boxType("trex")) continue;
    ByteReader b = box.body;
    b.skip(kFullBoxHeader);
    uint32_t trackId = b.be32();
    b.skip(4);
    uint32_t duration = b.be32();
    TrackEnd* t = b.failed() ? nullptr : ends.find(trackId);
    if (t) t->defaultDuration = duration;
  }
}

bool readLastFragment(const uint8_t* data, size_t size, FragmentEnds& ends) {
  // Search backwards for a "moof" type whose size field fits the data.
  for (size_t at = size >= kMinMoof ? size - kMinMoof : 0; at >= 4 && size >= kMinMoof; --at) {
    if (std::memcmp(data + at, "moof", 4) != 0) continue;
    size_t start = at - 4;
    uint32_t boxSize = ByteReader::loadBe32(data + start);
    if (boxSize < kMinMoof || boxSize > size - start) continue;
    ByteReader moof(data + start + 8, boxSize - 8);
    Box box;
    while (nextBox(moof, box))
      if (box.type == boxType("traf")) readTraf(box.body, ends);
    return true;
  }
  return false;
}

}  // namespace qrn
