// Genres: the ID3v1 genre list (with Winamp's extensions), which ID3v2
// genre references and MP4's gnre item also name genres by.
#pragma once

namespace qrn {

// The genre with this index; null when there is none (255 stands for no
// genre in ID3v1).
const char* id3GenreName(unsigned index);

}  // namespace qrn
