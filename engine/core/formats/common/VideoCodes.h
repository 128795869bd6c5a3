// VideoCodes: the codec names of video four-character codes, one table for
// every container that names its video by such a code: AVI and ASF
// (BITMAPINFOHEADER compression), Matroska's VFW mode (the same header in
// CodecPrivate), and MOV/MP4 sample entries.
#pragma once

#include <string_view>

namespace qrn {

// What a code names: the codec, and the profile its code alone tells
// (ProRes's "HQ", Ut Video's "4:2:2"); profile empty when the code says none.
struct VideoCodeName {
  const char* codec;
  const char* profile;
};

// The name of the four characters code (as they read in the file, case
// significant); codec null when the table lacks it (the caller then shows
// the code itself).
VideoCodeName videoCodeName(std::string_view code);

}  // namespace qrn
