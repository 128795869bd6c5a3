// OggChain: the links of a chained Ogg file, streams that begin after the
// ones before them ended (`cat a.ogg b.ogg`, a recorder's songs one after
// another), found without reading the file through. The serial number of
// the file's last page tells whether a link follows the one known; where
// it begins is found by bisection: each step finds the next page after a
// middle offset and asks whether it belongs to the known link, until a few
// page headers walked from there reach the next link's first page. A link
// costs about log2(its size / 32 KiB) steps of one small read each, a walk
// of a few pages, and its last pages read back.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "OggCodecs.h"

namespace qrn {

struct OggLinkStream {
  uint32_t serial = 0;
  OggStreamType type;
  int64_t start = 0;   // granule position where the stream begins (Speex)
};

struct OggLink {
  uint64_t start = 0;  // offset of its first page
  uint64_t end = 0;    // offset after its last page
  std::vector<OggLinkStream> streams;
};

// Most links followed; the ones after are noted as left out.
constexpr size_t kMaxOggLinks = 64;

// The links of the file from `first` (its streams known, its end not yet):
// each with its end, the last ending at the file's end.
std::vector<OggLink> followOggChain(MediaSource& src, OggLink first, MediaInfo& info);

// Seconds from a link's start to its end: the longest of its streams, by
// their last granule positions; negative when none gives a time.
double oggLinkSeconds(MediaSource& src, const OggLink& link, MediaInfo& info, std::vector<double>* perStream = nullptr);

}  // namespace qrn
