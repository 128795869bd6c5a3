// FLV (Flash video): not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseFlv(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
