// ProgramStreamMap: the program stream map (stream id 0xBC) that names the
// stream type of each elementary stream of a program stream, as a transport
// stream's PMT does; muxers write it for codecs the stream id cannot tell
// (H.264, HEVC, AAC in ids 0xE0 and 0xC0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "StreamTypes.h"

namespace qrn {

// Entries kept from one map; more are ignored.
constexpr size_t kMaxMapEntries = 32;

struct MapEntry {
  uint8_t streamId = 0;
  uint8_t streamType = 0;
  EsDescription description;
};

// Reads the map from the bytes after the packet's length field. False when
// the map is damaged (entries read before the damage are kept).
bool parseProgramStreamMap(const uint8_t* data, size_t size, std::vector<MapEntry>& out);

}  // namespace qrn
