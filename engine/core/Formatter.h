// Formatter: turns a MediaInfo into the engine's text lines and fits them into
// the caller's fixed text buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "MediaInfo.h"

namespace qrn {

// Most bytes of text the engine hands over, without the terminating zero.
constexpr size_t kTextBudget = 1023;
// Longest tag value kept, in characters; longer ones are cut and end in "...".
constexpr size_t kMaxTagValueChars = 160;
// The line that replaces the lines dropped by fitLines.
constexpr const char* kTruncatedMarker = "(truncated)";

// Converts one UTF-8 line to the caller's 8-bit code page.
using LineConverter = std::function<std::string(const std::string&)>;

// The analysis as UTF-8 lines without line ends; labels are ASCII.
std::vector<std::string> formatLines(const MediaInfo& info);

// One line per delay unit set in delay.units, in the order ms, PTS, samples.
// Milliseconds are rounded to nearest (halves away from zero); samples are
// truncated toward zero.
std::vector<std::string> audioDelayLines(const AudioDelay& delay);

// Converts each line and joins them with CR LF into at most budget bytes.
// Whole lines are dropped from the end, and the marker line added, until the
// text fits; a line is never cut, so no character is ever split.
std::string fitLines(const std::vector<std::string>& lines, const LineConverter& convert,
                     size_t budget = kTextBudget);

// The first maxChars characters of a UTF-8 string, never splitting a sequence.
std::string utf8Prefix(const std::string& s, size_t maxChars);

}  // namespace qrn
