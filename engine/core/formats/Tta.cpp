// TTA: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseTta(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
