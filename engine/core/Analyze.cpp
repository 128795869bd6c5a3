#include "Analyze.h"

#include <utility>

#include "Rates.h"
#include "formats/Formats.h"

namespace qrn {

namespace {

using Parser = bool (*)(MediaSource&, uint32_t, MediaInfo&);

// Parsers with a fixed signature at the start come first; then the MPEG
// streams and the raw audio formats found by their frame syncs; MPEG audio,
// which may begin anywhere after junk, is the last resort.
constexpr Parser kParsers[] = {
    parseWav, parseWave64, parseAvi, parseAiff, parseCaf, parseAu, parseTta, parseFlac, parseWavPack,
    parseOgg, parseMatroska, parseAsf, parseFlv, parseMxf, parseMp4, parseMpegTs, parseMpegPs,
    parseAdts, parseAc3, parseDts, parseMp3,
};

}  // namespace

MediaInfo analyzeMedia(FileAccess& file, uint32_t flags) {
  MediaSource src(file);
  MediaInfo info;
  info.fileSize = src.size();
  const auto& head = src.head(kProbeWindow);
  info.opened = !head.empty() || src.size() == 0;
  if (head.empty()) return info;
  for (Parser parse : kParsers) {
    // A parser that declines may have left half-filled fields behind.
    MediaInfo attempt;
    attempt.opened = true;
    attempt.fileSize = info.fileSize;
    if (parse(src, flags, attempt)) {
      attempt.recognised = true;
      info = std::move(attempt);
      break;
    }
  }
  if (info.recognised && info.bitRate == 0) info.bitRate = bitRateOf(info.fileSize, info.duration);
  return info;
}

}  // namespace qrn
