// MXF: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseMxf(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
