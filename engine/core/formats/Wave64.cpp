// Sony Wave64: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseWave64(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
