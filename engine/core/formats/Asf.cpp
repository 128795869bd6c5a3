// ASF (Windows Media): not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseAsf(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
