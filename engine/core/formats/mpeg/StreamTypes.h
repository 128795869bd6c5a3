// StreamTypes: what a stream_type and its descriptors (from a transport
// stream's PMT or a program stream map) say an elementary stream holds, and
// the language its ISO 639 descriptor gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../../MediaInfo.h"
#include "EsProbe.h"

namespace qrn {

// Private PES data: the descriptors (or the content) tell what it is.
constexpr uint8_t kPrivatePesType = 0x06;

struct EsDescription {
  EsCodec codec = EsCodec::Unknown;  // a codec whose bytes we can probe
  const char* name = nullptr;        // else a fixed codec name (DTS, subtitles); null = not known
  StreamKind kind = StreamKind::Data;  // for named streams
  std::string language;              // ISO 639-2, lower case; empty = none or "und"
};

// Describes one stream. hdmv: the Blu-ray (M2TS) meaning of types 0x80-0xA2.
EsDescription describeStream(uint8_t streamType, const uint8_t* descriptors, size_t size, bool hdmv);

// True when the descriptor loop holds a registration descriptor with this
// four-character format identifier.
bool hasRegistration(const uint8_t* descriptors, size_t size, const char* format);

}  // namespace qrn
