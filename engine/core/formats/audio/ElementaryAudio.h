// ElementaryAudio: what the raw audio stream parsers (MP3, ADTS AAC, AC-3,
// E-AC-3, DTS) share: the tags around the stream, the first frame found and
// confirmed by positioned reads, and the stream's length.
#pragma once

#include <cstdint>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"
#include "../codec/AudioFrame.h"
#include "FrameSampler.h"

namespace qrn {

// How far after a leading tag the first frame may start (some writers leave
// junk or padding there): MP3, where that is common, and the other formats,
// whose parsers try every file with an ID3v2 tag before MP3's does. Without
// a tag the file must start with a frame.
constexpr uint64_t kMaxMp3LeadingJunk = 64 * 1024;
constexpr uint64_t kMaxLeadingJunk = 4 * 1024;

// Where junk before the first frame is looked through: only after a leading
// tag (the frame-sync parsers tried on every file), or also in a file that
// starts with no tag (the search of last resort, when no parser knows it).
enum class JunkSearch { AfterTag, Always };

struct ElementaryAudio {
  uint64_t start = 0;   // the first frame
  uint64_t end = 0;     // where the frames end, before any trailing tag
  AudioFrame first;
  bool hadTag = false;  // a tag came before the frames
  bool searchBoundReached = false;  // the junk search stopped at maxJunk with the file going on
};

// Finds the stream's first frame (after any leading tags, within maxJunk of
// them) and confirms it by the frames that follow; false when the file is
// not such a stream. Nothing is read into info.
bool findElementaryAudio(MediaSource& src, const FrameFormat& format, ElementaryAudio& out,
                         uint64_t maxJunk = kMaxLeadingJunk, JunkSearch junk = JunkSearch::AfterTag);

// Reads the tags before and after the stream into info (leading ones first)
// and sets out.end.
void readElementaryTags(MediaSource& src, ElementaryAudio& out, MediaInfo& info);

// Fills info for a stream found by findElementaryAudio: container, one audio
// stream from the first frame, the tags and the duration from the frames.
void describeElementaryAudio(MediaSource& src, const FrameFormat& format, const char* container, ElementaryAudio& a,
                             MediaInfo& info);

}  // namespace qrn
