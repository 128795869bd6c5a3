// OggLastGranules: the granule position of each logical stream's last page,
// found by scanning backwards from the end of the file in growing chunks
// until every stream has one (or a bound is reached). Pages are told from
// look-alikes in the data by their checksums.
#pragma once

#include <cstdint>
#include <vector>

#include "../../MediaSource.h"
#include "OggPage.h"

namespace qrn {

// For each serial number, the granule position of its last page that has
// one, or kNoGranule.
std::vector<uint64_t> lastGranules(MediaSource& src, const std::vector<uint32_t>& serials);

}  // namespace qrn
