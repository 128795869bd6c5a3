// Tags: one vocabulary of tag keys for every container, and the order and
// labels in which the report prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MediaInfo.h"

namespace qrn {

// The keys the report knows, in the order it prints them. Container parsers
// may pass their own names (Vorbis comment fields, ID3v2 frame ids, APEv2
// items, RIFF INFO ids, Matroska SimpleTag names, iTunes atoms); addTag maps
// them here.
inline constexpr const char* kTagOrder[] = {
    "title", "artist", "album_artist", "album", "track", "disc", "date", "genre", "composer", "comment",
};
// Totals that are printed with their number ("3/12"), never on their own.
inline constexpr const char* kTagTrackTotal = "tracktotal";
inline constexpr const char* kTagDiscTotal = "disctotal";

// A container's key as ours: lower case, synonyms folded into kTagOrder's
// keys or the totals; empty for technical keys that are never shown
// (encoder, handler, creation time, brands, muxer statistics).
std::string canonicalTagKey(std::string_view key);

// True for kTagOrder's keys and the totals: the tags the report places
// first, in their fixed order.
bool isReportKey(const std::string& key);

// Adds a UTF-8 tag under its canonical key. Empty values (after trailing
// zeros and blanks are trimmed), technical keys and keys already present are
// skipped: the first source wins, so parsers add their richest source first.
void addTag(MediaInfo& info, std::string_view key, std::string_view value);

// The tags as the report prints them, as (label, value): kTagOrder's keys in
// that order ("album artist" for album_artist), track and disc with their
// totals, then every other key in the order found.
std::vector<std::pair<std::string, std::string>> reportTags(const MediaInfo& info);

// The ID3v1 genre with this index (ID3v2 "(n)" references use the same
// table); null when there is none.
const char* id3GenreName(unsigned index);

// "JPEG", "PNG", "GIF", "BMP" or "WebP" by the picture's first bytes, else
// "image".
const char* imageTypeOf(const uint8_t* data, size_t n);

}  // namespace qrn
