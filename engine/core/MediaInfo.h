// MediaInfo: what one analysis found, as plain data. Every parser fills one;
// the formatter turns it into the engine's text. Unknown values stay at their
// "unknown" defaults (0, empty, negative duration) and are not printed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

enum class StreamKind { Video, Audio, Subtitle, Data };

struct StreamInfo {
  StreamKind kind = StreamKind::Data;
  std::string codec;          // short ASCII name, e.g. "MPEG-2 Video", "AAC LC", "PCM"
  std::string profile;        // the codec's level or class as its tools name it ("Extra High", "DSD64"); empty = none
  uint32_t id = 0;            // container's id (track number, PID, stream id); 0 = none
  // Video.
  uint32_t width = 0, height = 0;
  double frameRate = 0;       // frames per second; 0 = unknown
  uint32_t darNum = 0, darDen = 0;  // display aspect ratio; 0 = unknown
  // Audio.
  uint32_t sampleRate = 0;    // Hz
  uint32_t channels = 0;
  uint32_t bitDepth = 0;      // bits per sample where the format carries it
  // Both.
  uint64_t bitRate = 0;       // bits per second; 0 = unknown
  double duration = -1;       // seconds; negative = unknown
  // Labels.
  std::string language;       // ISO 639-2 code ("jpn"); empty = unknown or undetermined
  std::string title;          // the track's own name (UTF-8); empty = none
  bool defaultTrack = false;  // flagged as the default track (Matroska)
  bool forced = false;        // flagged as forced (Matroska subtitles)
};

// Embedded cover art: only what it is and how big, never the picture.
struct CoverInfo {
  std::string type;           // "JPEG", "PNG", "BMP", "GIF" or "image"; empty = no cover
  uint64_t bytes = 0;         // size of the picture data
  bool front = false;         // a front cover, which wins over other pictures (Cover.h)
};

// The audio delay of an MPEG program or transport stream: the first PTS of
// its MPEG audio minus the earliest PTS of the first group of pictures.
struct AudioDelay {
  uint32_t units = 0;       // the delay flags the caller set (kDelayMsec...); 0 = no delay lines
  int64_t ticks = 0;        // 90 kHz; negative: the audio starts first
  uint32_t sampleRate = 0;  // the audio's, Hz; 0 = no line in samples
};

struct MediaInfo {
  bool opened = false;        // false: the file could not be opened or read
  bool recognised = false;    // false: no parser knew the format (leftOut may still say what was not searched)
  std::string container;      // e.g. "WAV", "RF64", "MP4", "MPEG-2 PS"
  uint64_t fileSize = 0;      // bytes
  double duration = -1;       // seconds; negative = unknown
  uint64_t bitRate = 0;       // overall, bits per second; 0 = unknown
  std::vector<StreamInfo> streams;
  // Tags as UTF-8 key/value pairs in the order found, keys canonical (see
  // Tags.h; add them with addTag). Converted to the ANSI code page by the DLL.
  std::vector<std::pair<std::string, std::string>> tags;
  CoverInfo cover;
  uint32_t chapters = 0;      // number of chapters; 0 = none

  // Printed after the streams when units is not 0.
  AudioDelay audioDelay;
  // Links of a chained file (Ogg streams that begin after the ones before
  // them ended); 0 when the file is not chained.
  uint32_t chainedLinks = 0;
  // True when the file ended before a structure it announced (partial result).
  bool truncated = false;
  // What a bound on the entries one analysis walks left out, a phrase each
  // ("chunks after the first 1024"); add them with noteLeftOut.
  std::vector<std::string> leftOut;
};

// Records that a bound left `what` out (once, however often it is met).
inline void noteLeftOut(MediaInfo& info, const std::string& what) {
  for (const auto& known : info.leftOut)
    if (known == what) return;
  info.leftOut.push_back(what);
}

// Analysis options from the caller's Flags field.
enum AnalysisFlag : uint32_t {
  kDelayMsec = 1,     // audio delay in milliseconds
  kDelayPts = 2,      // audio delay in 90 kHz ticks
  kDelaySamples = 4,  // audio delay in audio samples
  kWavPackMetaSeek = 8,  // WavPack: read the end of the file (tags, length)
};

}  // namespace qrn
