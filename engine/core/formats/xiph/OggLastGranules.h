// OggLastGranules: the granule position of each logical stream's last page,
// found by reading back from the end of the file (or of one link of a
// chain) until every stream has one. Pages are told from look-alikes in the
// data by their checksums.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "OggPage.h"

namespace qrn {

// For each serial number, the granule position of its last page in
// [start, end) that has one, or kNoGranule; notes in info when the search
// stopped short of the pages it looked for.
std::vector<uint64_t> lastGranules(MediaSource& src, const std::vector<uint32_t>& serials, uint64_t start,
                                   uint64_t end, MediaInfo& info);

}  // namespace qrn
