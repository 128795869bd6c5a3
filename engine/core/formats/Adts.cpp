// raw AAC in ADTS frames: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseAdts(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
