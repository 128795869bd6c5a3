#include "VorbisComment.h"

#include <cctype>
#include <string>

#include "../Tags.h"

namespace qrn {

void readVorbisComments(ByteReader r, MediaInfo& info) {
  uint32_t vendorLength = r.le32();
  if (!r.skip(vendorLength)) return;
  uint32_t count = r.le32();
  if (r.failed()) return;
  for (uint32_t i = 0; i < count && i < kMaxVorbisComments; ++i) {
    uint32_t length = r.le32();
    if (r.failed() || length > r.remaining()) return;
    std::string entry(reinterpret_cast<const char*>(r.here()), length);
    r.skip(length);
    size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    addTag(info, entry.substr(0, eq), entry.substr(eq + 1));
  }
}

}  // namespace qrn
