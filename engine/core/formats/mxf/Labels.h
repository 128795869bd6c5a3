// Labels: names for the universal labels that MXF uses to say what a track
// and its essence are: data definitions, picture essence coding, sound
// compression and essence containers. The version byte (7) is ignored.
#pragma once

#include <string>

#include "../../MediaInfo.h"
#include "Klv.h"

namespace qrn::mxf {

// Picture, sound or data for a track's data definition; Data also for
// timecode and for labels not known.
StreamKind dataDefinitionKind(const Ul& ul, bool& known);

// A codec name for a picture essence coding label ("MPEG-2 Video"); empty
// when unknown.
std::string pictureCodingName(const Ul& ul);
// A codec name for a sound compression label ("PCM"); empty when unknown.
std::string soundCodingName(const Ul& ul);
// A codec name an essence container label implies (D-10 is MPEG-2 video, the
// AES3 and broadcast wave mappings carry PCM); empty when it implies none.
std::string containerCodecName(const Ul& ul, StreamKind kind);
// Bytes 8-15 of the label as dotted hex ("04.01.02.02.01.01.11.00"), to name
// a coding we do not know.
std::string labelText(const Ul& ul);

}  // namespace qrn::mxf
