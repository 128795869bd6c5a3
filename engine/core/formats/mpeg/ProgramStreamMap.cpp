#include "ProgramStreamMap.h"

#include "../../ByteReader.h"

namespace qrn {

namespace {

constexpr size_t kEntryHeaderBytes = 4;

}  // namespace

bool parseProgramStreamMap(const uint8_t* data, size_t size, std::vector<MapEntry>& out) {
  ByteReader r(data, size);
  r.skip(2);  // current/next and version, marker
  size_t infoLength = r.be16();
  if (!r.skip(infoLength)) return false;
  size_t mapLength = r.be16();
  if (r.failed() || mapLength > r.remaining()) return false;
  ByteReader map(r.here(), mapLength);
  while (map.remaining() >= kEntryHeaderBytes && out.size() < kMaxMapEntries) {
    MapEntry e;
    e.streamType = map.u8();
    e.streamId = map.u8();
    size_t descLength = map.be16();
    // An entry whose descriptors overrun the map ends it.
    if (descLength > map.remaining()) return false;
    e.description = describeStream(e.streamType, map.here(), descLength, false);
    map.skip(descLength);
    out.push_back(e);
  }
  return true;
}

}  // namespace qrn
