// Apple CAF: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseCaf(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
