#include "Analyze.h"

#include <utility>
#include <vector>

#include "Rates.h"
#include "formats/Formats.h"

namespace qrn {

namespace {

// The parser whose signature the file opens with: tried first, so that a
// common file runs one parser and not the twenty before it in the list.
// Null when the start says nothing certain (an ID3 tag, a frame sync, junk).
const FormatEntry* firstGuess(const std::vector<uint8_t>& head) {
  for (const FormatEntry& f : kFormats)
    if (f.signature && f.signature(head.data(), head.size())) return &f;
  return nullptr;
}

// Runs one parser on a fresh result; a parser that declines may have left
// half-filled fields behind, which are dropped.
bool tryParser(const FormatEntry& format, MediaSource& src, uint32_t flags, MediaInfo& info) {
  MediaInfo attempt;
  attempt.opened = true;
  attempt.fileSize = info.fileSize;
  if (!format.run(src, flags, attempt)) return false;
  attempt.recognised = true;
  info = std::move(attempt);
  return true;
}

// The search of last resort on a file no parser knew; when it declines too,
// the unknown file keeps its word on what it did not search.
void lastResort(MediaSource& src, MediaInfo& info) {
  MediaInfo attempt;
  attempt.opened = true;
  attempt.fileSize = info.fileSize;
  if (!kLastResort(src, attempt)) {
    info.leftOut = std::move(attempt.leftOut);
    return;
  }
  attempt.recognised = true;
  info = std::move(attempt);
}

}  // namespace

MediaInfo analyzeMedia(FileAccess& file, uint32_t flags) {
  MediaSource src(file);
  MediaInfo info;
  info.fileSize = src.size();
  const auto& head = src.head(kProbeWindow);
  info.opened = !head.empty() || src.size() == 0;
  if (head.empty()) return info;
  const FormatEntry* guess = firstGuess(head);
  if (!guess || !tryParser(*guess, src, flags, info)) {
    for (const FormatEntry& format : kFormats)
      if (&format != guess && tryParser(format, src, flags, info)) break;
  }
  if (!info.recognised) lastResort(src, info);
  if (info.recognised && info.bitRate == 0) info.bitRate = bitRateOf(info.fileSize, info.duration);
  return info;
}

}  // namespace qrn
