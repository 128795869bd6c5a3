// Placeholders for parsers that are still being written; each one goes away
// when its parser lands in this folder.
#include "Formats.h"

namespace qrn {

bool parseMatroska(MediaSource&, uint32_t, MediaInfo&) { return false; }

}  // namespace qrn
