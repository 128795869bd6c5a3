// AIFF and AIFF-C: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseAiff(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
