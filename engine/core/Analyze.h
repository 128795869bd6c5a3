// Analyze: the engine's entry into the core; picks the parser for a file.
#pragma once

#include <cstdint>

#include "MediaInfo.h"
#include "MediaSource.h"

namespace qrn {

// Analyses the file under the AnalysisFlag bits in flags. Never throws for
// bad data; opened is false when not one byte could be read from a non-empty
// file, recognised is false when no parser knew the format.
MediaInfo analyzeMedia(FileAccess& file, uint32_t flags);

}  // namespace qrn
