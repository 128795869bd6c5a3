// raw DTS: not recognised yet.
#include "Formats.h"

namespace qrn {

bool parseDts(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
