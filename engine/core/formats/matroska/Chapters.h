// Chapters: how many chapters a Matroska Chapters element lists.
#pragma once

#include <cstdint>

#include "../../ByteReader.h"

namespace qrn {

// The visible top-level ChapterAtoms of the default edition (the first
// visible edition when none is flagged default); 0 when there are none.
uint32_t countChapters(ByteReader chaptersBody);

}  // namespace qrn
