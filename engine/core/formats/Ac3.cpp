// raw AC-3 and E-AC-3: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseAc3(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
