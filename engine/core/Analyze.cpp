#include "Analyze.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Rates.h"
#include "formats/Formats.h"

namespace qrn {

namespace {

using Parser = bool (*)(MediaSource&, uint32_t, MediaInfo&);

// Parsers with a fixed signature at the start come first; then the MPEG
// streams and the raw audio formats found by their frame syncs, and MPEG
// audio, which may begin after tags and junk. MXF, whose header may follow
// a run-in of up to 64 KiB, comes last so that no other file pays for that
// search (an MXF file without run-in is the first guess).
constexpr Parser kParsers[] = {
    parseWav, parseWave64, parseAvi, parseAiff, parseCaf, parseAu, parseTta, parseFlac, parseWavPack,
    parseOgg, parseMatroska, parseAsf, parseFlv, parseMp4, parseMpegTs, parseMpegPs,
    parseAdts, parseAc3, parseDts, parseMp3, parseMxf,
};

bool opensWith(const std::vector<uint8_t>& probe, size_t at, const char* magic, size_t n) {
  return probe.size() >= at + n && std::memcmp(probe.data() + at, magic, n) == 0;
}

// The parser whose signature the file opens with, where that signature is
// no other format's: tried first, so that a common file runs one parser and
// not the twenty before it in the list. Null when the start says nothing
// certain (an ID3 tag, a frame sync, junk).
Parser firstGuess(const std::vector<uint8_t>& probe) {
  if (opensWith(probe, 8, "WAVE", 4)) return parseWav;
  if (opensWith(probe, 0, "RIFF", 4) && opensWith(probe, 8, "AVI ", 4)) return parseAvi;
  if (opensWith(probe, 0, "FORM", 4)) return parseAiff;
  if (opensWith(probe, 0, "caff", 4)) return parseCaf;
  if (opensWith(probe, 0, ".snd", 4)) return parseAu;
  if (opensWith(probe, 0, "fLaC", 4)) return parseFlac;
  if (opensWith(probe, 0, "wvpk", 4)) return parseWavPack;
  if (opensWith(probe, 0, "OggS", 4)) return parseOgg;
  if (opensWith(probe, 0, "\x1A\x45\xDF\xA3", 4)) return parseMatroska;
  if (opensWith(probe, 0, "FLV\x01", 4)) return parseFlv;
  if (opensWith(probe, 4, "ftyp", 4) || opensWith(probe, 4, "moov", 4)) return parseMp4;
  if (opensWith(probe, 0, "\x00\x00\x01\xBA", 4)) return parseMpegPs;
  // The SMPTE label that every MXF key starts with, a partition pack's.
  if (opensWith(probe, 0, "\x06\x0E\x2B\x34\x02\x05\x01\x01", 8)) return parseMxf;
  return nullptr;
}

// Runs one parser on a fresh result; a parser that declines may have left
// half-filled fields behind, which are dropped.
bool tryParser(Parser parse, MediaSource& src, uint32_t flags, MediaInfo& info) {
  MediaInfo attempt;
  attempt.opened = true;
  attempt.fileSize = info.fileSize;
  if (!parse(src, flags, attempt)) return false;
  attempt.recognised = true;
  info = std::move(attempt);
  return true;
}

}  // namespace

MediaInfo analyzeMedia(FileAccess& file, uint32_t flags) {
  MediaSource src(file);
  MediaInfo info;
  info.fileSize = src.size();
  const auto& head = src.head(kProbeWindow);
  info.opened = !head.empty() || src.size() == 0;
  if (head.empty()) return info;
  Parser guess = firstGuess(head);
  if (!guess || !tryParser(guess, src, flags, info)) {
    for (Parser parse : kParsers)
      if (parse != guess && tryParser(parse, src, flags, info)) break;
  }
  if (info.recognised && info.bitRate == 0) info.bitRate = bitRateOf(info.fileSize, info.duration);
  return info;
}

}  // namespace qrn
