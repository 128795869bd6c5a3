// Sun AU: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseAu(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
