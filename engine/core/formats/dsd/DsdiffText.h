// DsdiffText: the text chunks of DSDIFF: COMT's comments (general,
// channel, sound source and file history, each with a time stamp) and the
// counted strings of DIIN's artist (DIAR) and title (DITI).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

// Most bytes of a text chunk read; the report shows far fewer.
constexpr size_t kMaxDsdiffText = 4096;

// The comments of a COMT body p[0..n) as (tag key, text): "comment" for
// general comments, and by kind and reference "channel_comment",
// "analogue_comment", "operator_name", "creating_machine" and the like. A
// text the body cuts off (read in part) is kept as far as it goes.
std::vector<std::pair<std::string, std::string>> readDsdiffComments(const uint8_t* p, size_t n);

// The text of a DIAR or DITI body (a 32-bit count, then the characters),
// as far as the body holds it; empty without a count.
std::string readDsdiffCountedText(const uint8_t* p, size_t n);

}  // namespace qrn
