#include "Formatter.h"

#include <cstdio>

#include "Tags.h"

namespace qrn {

namespace {

constexpr size_t kNumberBuffer = 64;
constexpr const char* kLineEnd = "\r\n";
// Durations from here on (about 31 years) are shown without the clock form;
// they come from damaged headers and would overflow the conversions.
constexpr double kMaxClockSeconds = 1e9;
// Language codes are three letters (ISO 639-2) or a short IETF tag.
constexpr size_t kMaxLanguageChars = 35;
// The delay's time stamps count a 90 kHz clock.
constexpr int64_t kDelayClock = 90000;
constexpr int64_t kTicksPerMs = kDelayClock / 1000;

std::string printf1(const char* fmt, double v) {
  char buf[kNumberBuffer];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

std::string secondsText(double seconds) {
  return printf1(seconds < kMaxClockSeconds ? "%.3f" : "%.4g", seconds) + " s";
}

std::string durationText(double seconds) {
  if (!(seconds < kMaxClockSeconds)) return secondsText(seconds);
  auto totalMs = static_cast<unsigned long long>(seconds * 1000 + 0.5);
  char buf[kNumberBuffer];
  std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu.%03llu (%.3f s)", totalMs / 3600000,
                totalMs / 60000 % 60, totalMs / 1000 % 60, totalMs % 1000, seconds);
  return buf;
}

std::string bitRateText(uint64_t bps) {
  return bps >= 10000 ? std::to_string((bps + 500) / 1000) + " kb/s" : std::to_string(bps) + " b/s";
}

const char* kindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::Video: return "Video";
    case StreamKind::Audio: return "Audio";
    case StreamKind::Subtitle: return "Subtitle";
    case StreamKind::Data: break;
  }
  return "Data";
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Values from the file may hold line breaks or other controls that would
// split or garble the report's lines.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

// A value from the file as one line of at most kMaxTagValueChars characters;
// a longer one is cut at a character boundary and ends in "...".
std::string shortValue(const std::string& value) {
  std::string cut = utf8Prefix(value, kMaxTagValueChars);
  if (cut.size() < value.size()) cut += "...";
  return oneLine(cut);
}

std::string streamLine(size_t index, const StreamInfo& s) {
  std::string line = "Stream " + std::to_string(index + 1) + ": " + kindName(s.kind);
  line += ", " + (s.codec.empty() ? std::string("unknown codec") : s.codec);
  if (!s.profile.empty()) line += " (" + s.profile + ")";
  if (s.kind == StreamKind::Video) {
    if (s.width && s.height) line += ", " + std::to_string(s.width) + "x" + std::to_string(s.height);
    if (s.frameRate > 0) line += ", " + printf1("%.3f", s.frameRate) + " fps";
    if (s.darNum && s.darDen) line += ", DAR " + std::to_string(s.darNum) + ":" + std::to_string(s.darDen);
  }
  if (s.kind == StreamKind::Audio) {
    if (s.sampleRate) line += ", " + std::to_string(s.sampleRate) + " Hz";
    if (s.channels) line += ", " + std::to_string(s.channels) + (s.channels == 1 ? " channel" : " channels");
    if (s.bitDepth) line += ", " + std::to_string(s.bitDepth) + (s.bitDepth == 1 ? " bit" : " bits");
  }
  if (s.bitRate) line += ", " + bitRateText(s.bitRate);
  if (s.duration >= 0) line += ", " + secondsText(s.duration);
  if (!s.language.empty()) line += ", language " + oneLine(utf8Prefix(s.language, kMaxLanguageChars));
  if (!s.title.empty()) line += ", title \"" + shortValue(s.title) + "\"";
  if (s.defaultTrack) line += ", default";
  if (s.forced) line += ", forced";
  return line;
}

// What a bound left out, of a known file or (the search of last resort) of
// an unknown one.
void addLeftOutNotes(const MediaInfo& info, std::vector<std::string>& lines) {
  for (const auto& what : info.leftOut) lines.push_back("Note: left out: " + oneLine(what) + ".");
}

int64_t roundedMs(int64_t ticks) {
  int64_t mag = ticks < 0 ? -ticks : ticks;
  int64_t ms = (mag + kTicksPerMs / 2) / kTicksPerMs;
  return ticks < 0 ? -ms : ms;
}

}  // namespace

std::vector<std::string> audioDelayLines(const AudioDelay& delay) {
  std::vector<std::string> lines;
  if (delay.units & kDelayMsec) lines.push_back("Audio delay: " + std::to_string(roundedMs(delay.ticks)) + " ms");
  if (delay.units & kDelayPts) lines.push_back("Audio delay: " + std::to_string(delay.ticks) + " PTS");
  // |delay| < 2^32 and rates < 2^20 keep the product well inside 64 bits;
  // C++ division truncates toward zero.
  if ((delay.units & kDelaySamples) && delay.sampleRate)
    lines.push_back("Audio delay: " + std::to_string(delay.ticks * int64_t(delay.sampleRate) / kDelayClock) +
                    " samples");
  return lines;
}

std::string utf8Prefix(const std::string& s, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(s[i]))) continue;
    if (chars == maxChars) return s.substr(0, i);
    ++chars;
  }
  return s;
}

std::vector<std::string> formatLines(const MediaInfo& info) {
  std::vector<std::string> lines;
  if (!info.opened) {
    lines.push_back("Cannot open or read the file.");
    return lines;
  }
  std::string size = std::to_string(info.fileSize) + " bytes";
  if (!info.recognised) {
    lines.push_back("Unknown or unsupported format (" + size + ").");
    addLeftOutNotes(info, lines);
    return lines;
  }
  lines.push_back("Format: " + info.container);
  lines.push_back("File size: " + size);
  if (info.duration >= 0) lines.push_back("Duration: " + durationText(info.duration));
  if (info.bitRate) lines.push_back("Overall bit rate: " + bitRateText(info.bitRate));
  for (size_t i = 0; i < info.streams.size(); ++i) lines.push_back(streamLine(i, info.streams[i]));
  // Tags come last: when the text is too long, fitLines drops them first.
  for (const auto& line : audioDelayLines(info.audioDelay)) lines.push_back(line);
  if (info.chainedLinks)
    lines.push_back("Note: the file holds " + std::to_string(info.chainedLinks) +
                    " chained links; the duration is theirs together, the streams are the first link's.");
  if (info.truncated) lines.push_back("Note: the file ends early; the results are partial.");
  addLeftOutNotes(info, lines);
  if (info.chapters) lines.push_back("Chapters: " + std::to_string(info.chapters));
  if (!info.cover.type.empty())
    lines.push_back("Cover: " + oneLine(info.cover.type) + ", " + std::to_string(info.cover.bytes) + " bytes");
  for (const auto& [label, value] : reportTags(info))
    lines.push_back("Tag " + oneLine(utf8Prefix(label, kMaxTagValueChars)) + ": " + shortValue(value));
  return lines;
}

std::string fitLines(const std::vector<std::string>& lines, const LineConverter& convert, size_t budget) {
  std::vector<std::string> converted;
  converted.reserve(lines.size());
  size_t total = 0;
  for (const auto& line : lines) {
    converted.push_back(convert(line));
    total += (converted.size() > 1 ? 2 : 0) + converted.back().size();
  }
  std::string out;
  if (total <= budget) {
    for (size_t i = 0; i < converted.size(); ++i) out += (i ? kLineEnd : "") + converted[i];
    return out;
  }
  const std::string marker = kTruncatedMarker;
  for (const auto& line : converted) {
    size_t withLine = out.size() + (out.empty() ? 0 : 2) + line.size();
    // Leave room for the line end and the marker after the last kept line.
    if (withLine + 2 + marker.size() > budget) break;
    out += (out.empty() ? "" : kLineEnd) + line;
  }
  if (out.size() + (out.empty() ? 0 : 2) + marker.size() <= budget) out += (out.empty() ? "" : kLineEnd) + marker;
  return out;
}

}  // namespace qrn
