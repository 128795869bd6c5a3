// AudioTags: the tags around an elementary audio stream: ID3v2 tags (and an
// APEv2 tag written header first) before it, APEv2 and ID3v1 after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// Most tags stepped over at the start of a file.
constexpr int kMaxLeadingTags = 8;

struct LeadingTags {
  uint64_t end = 0;     // where the data after the tags starts
  bool any = false;     // at least one tag was there
  bool pastEnd = false; // a tag claims more than the file holds
  uint64_t last = 0;    // where the last tag starts
};

// Steps over the tags at the start of src by their headers; reads them into
// *info when info is given (ID3v2 frames, APEv2 items).
LeadingTags readLeadingTags(MediaSource& src, MediaInfo* info);

// For a format whose magic may follow ID3v2 tags: the tags before the magic
// when the file opens with the magic or with a tag, and the magic's own
// signature test passes where the tags end; unset otherwise.
std::optional<LeadingTags> tagsBeforeMagic(MediaSource& src, bool (*signature)(const uint8_t*, size_t),
                                           size_t magicSize);

// Reads the APEv2 and ID3v1 tags at the end of src (the APEv2 items first,
// so that they win over ID3v1's 30-byte fields) and returns where the audio
// ends before them (never before audioStart).
uint64_t readTrailingTags(MediaSource& src, uint64_t audioStart, MediaInfo& info);

}  // namespace qrn
