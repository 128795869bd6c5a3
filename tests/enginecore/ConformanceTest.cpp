// Conformance with ffprobe over every fixture in tests/media.
//
// The folder is the table: each media file <name> has <name>.ffprobe beside it,
// the output of `ffprobe -v error -show_format -show_streams -of flat <name>`
// (written by the make-*-fixtures.sh scripts). For each file we compare:
// container format, duration (within 0.5 %), number and kind of streams, and
// per stream the codec, sample rate, channels, width x height and frame rate.
// Names are mapped through kFormats and kCodecs below (ours must start with one
// of the listed prefixes, case-insensitively). A field ffprobe leaves out or
// reports as N/A is not compared.
// Optional <name>.delay holds "ms=", "pts=" and "samples=" lines: the audio
// delay that flag bits 1, 2 and 4 must each print (as a number in one line).
// Damaged copies, named truncated-*, garbage-*, corrupted-* or crash-*, only
// have to be analysed without a crash and within the text budget.
// WavPack files are analysed with kWavPackMetaSeek, as their length may only be
// known from the last block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "MediaFiles.h"
#include "core/Analyze.h"
#include "core/Formatter.h"

namespace qrn::test {
namespace {

using Fields = std::map<std::string, std::string>;

struct NameMap {
  const char* ffprobe;
  std::vector<const char*> ours;
};

const NameMap kFormats[] = {
    {"wav", {"WAV", "RF64"}},
    {"mp3", {"MP3", "MPEG Audio"}},
    {"flac", {"FLAC"}},
    {"ogg", {"Ogg"}},
    {"wv", {"WavPack"}},
    {"avi", {"AVI"}},
    {"mov,mp4,m4a,3gp,3g2,mj2", {"MP4", "MOV", "M4A", "QuickTime", "3GP"}},
    {"mpeg", {"MPEG"}},
    {"vob", {"MPEG"}},
    {"mpegts", {"MPEG-TS", "MPEG TS", "M2TS", "BDAV"}},
    {"matroska,webm", {"Matroska", "WebM"}},
};

const NameMap kCodecs[] = {
    {"pcm_s16le", {"PCM"}}, {"pcm_s24le", {"PCM"}}, {"pcm_u8", {"PCM"}}, {"pcm_s32le", {"PCM"}},
    {"pcm_f32le", {"PCM float"}}, {"pcm_dvd", {"LPCM", "PCM"}}, {"pcm_bluray", {"LPCM", "PCM"}},
    {"mp1", {"MP1"}}, {"mp2", {"MP2", "MPEG-1 Audio Layer II", "MPEG-2 Audio Layer II"}},
    {"mp3", {"MP3", "MPEG-1 Audio Layer III", "MPEG-2 Audio Layer III"}},
    {"flac", {"FLAC"}}, {"vorbis", {"Vorbis"}}, {"opus", {"Opus"}}, {"wavpack", {"WavPack"}},
    {"aac", {"AAC"}}, {"ac3", {"AC-3"}}, {"eac3", {"E-AC-3"}}, {"dts", {"DTS"}},
    {"mpeg1video", {"MPEG-1 Video"}}, {"mpeg2video", {"MPEG-2 Video"}},
    {"mpeg4", {"MPEG-4 Visual"}}, {"h264", {"H.264", "AVC"}}, {"hevc", {"HEVC", "H.265"}},
    {"mjpeg", {"MJPEG"}}, {"vp8", {"VP8"}}, {"vp9", {"VP9"}}, {"av1", {"AV1"}},
};

bool isDamaged(const std::string& name) {
  for (const char* prefix : {"truncated-", "garbage-", "corrupted-", "crash-"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

Fields readFlat(const std::string& path) {
  Fields fields;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    fields[line.substr(0, eq)] = value;
  }
  return fields;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when ffprobe's name maps to a prefix of ours; names missing from the
// table must match exactly.
bool namesMatch(const NameMap* table, size_t n, const std::string& theirs, const std::string& ours) {
  for (size_t i = 0; i < n; ++i) {
    if (theirs != table[i].ffprobe) continue;
    for (const char* prefix : table[i].ours)
      if (lower(ours).rfind(lower(prefix), 0) == 0) return true;
    return false;
  }
  return lower(theirs) == lower(ours);
}

// A number or fraction ("25/1"); NaN when absent or N/A.
double number(const Fields& f, const std::string& key) {
  auto it = f.find(key);
  if (it == f.end() || it->second.empty() || it->second == "N/A") return NAN;
  size_t slash = it->second.find('/');
  if (slash == std::string::npos) return std::atof(it->second.c_str());
  double den = std::atof(it->second.c_str() + slash + 1);
  return den == 0 ? NAN : std::atof(it->second.c_str()) / den;
}

const char* kindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::Video: return "video";
    case StreamKind::Audio: return "audio";
    case StreamKind::Subtitle: return "subtitle";
    case StreamKind::Data: break;
  }
  return "data";
}

MediaInfo analyze(const std::string& name, uint32_t flags) {
  MemoryFile file(readFile(mediaDir() + "/" + name));
  return analyzeMedia(file, flags);
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, MatchesFfprobe) {
  const std::string name = GetParam();
  bool wavPack = name.size() > 3 && name.compare(name.size() - 3, 3, ".wv") == 0;
  MediaInfo info = analyze(name, wavPack ? kWavPackMetaSeek : 0);
  std::string text = fitLines(formatLines(info), [](const std::string& s) { return s; });
  EXPECT_LE(text.size(), kTextBudget);
  if (isDamaged(name)) return;

  Fields f = readFlat(mediaDir() + "/" + name + ".ffprobe");
  ASSERT_FALSE(f.empty()) << "no ffprobe fields for " << name;
  ASSERT_TRUE(info.recognised) << text;
  EXPECT_TRUE(namesMatch(kFormats, std::size(kFormats), f["format.format_name"], info.container))
      << f["format.format_name"] << " vs " << info.container;

  double duration = number(f, "format.duration");
  if (!std::isnan(duration)) EXPECT_NEAR(info.duration, duration, duration * 0.005) << text;

  size_t count = static_cast<size_t>(number(f, "format.nb_streams"));
  ASSERT_EQ(info.streams.size(), count) << text;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("stream " + std::to_string(i));
    const StreamInfo& s = info.streams[i];
    std::string key = "streams.stream." + std::to_string(i) + ".";
    EXPECT_EQ(kindName(s.kind), f[key + "codec_type"]);
    EXPECT_TRUE(namesMatch(kCodecs, std::size(kCodecs), f[key + "codec_name"], s.codec))
        << f[key + "codec_name"] << " vs " << s.codec;
    double rate = number(f, key + "sample_rate");
    if (!std::isnan(rate)) EXPECT_EQ(s.sampleRate, rate);
    double channels = number(f, key + "channels");
    if (!std::isnan(channels)) EXPECT_EQ(s.channels, channels);
    if (s.kind != StreamKind::Video) continue;
    EXPECT_EQ(s.width, number(f, key + "width"));
    EXPECT_EQ(s.height, number(f, key + "height"));
    double fps = number(f, key + "r_frame_rate"), avg = number(f, key + "avg_frame_rate");
    bool near = std::fabs(s.frameRate - fps) < fps * 0.001 || std::fabs(s.frameRate - avg) < avg * 0.001;
    EXPECT_TRUE(near) << s.frameRate << " vs " << fps << " / " << avg;
  }
}

class Delay : public ::testing::TestWithParam<std::string> {};

// Flag bits 1, 2, 4 each print the delay in their unit; none prints no delay.
TEST_P(Delay, OneLinePerFlagBit) {
  const std::string name = GetParam();
  Fields delay = readFlat(mediaDir() + "/" + name + ".delay");
  ASSERT_FALSE(delay.empty());
  EXPECT_TRUE(analyze(name, 0).extraLines.empty());
  const struct {
    uint32_t flag;
    const char* key;
  } units[] = {{kDelayMsec, "ms"}, {kDelayPts, "pts"}, {kDelaySamples, "samples"}};
  for (const auto& unit : units) {
    SCOPED_TRACE(unit.key);
    MediaInfo info = analyze(name, unit.flag);
    ASSERT_EQ(info.extraLines.size(), 1u);
    std::regex number("(^|[^0-9+-])" + std::regex_replace(delay[unit.key], std::regex("\\+"), "") + "([^0-9]|$)");
    EXPECT_TRUE(std::regex_search(info.extraLines[0], number)) << info.extraLines[0] << " lacks " << delay[unit.key];
  }
  EXPECT_EQ(analyze(name, kDelayMsec | kDelayPts | kDelaySamples).extraLines.size(), 3u);
}

std::vector<std::string> delayFixtures() {
  std::vector<std::string> names;
  for (const auto& name : mediaFixtures())
    if (std::ifstream(mediaDir() + "/" + name + ".delay")) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Media, Conformance, ::testing::ValuesIn(mediaFixtures()), fixtureTestName);
INSTANTIATE_TEST_SUITE_P(Media, Delay, ::testing::ValuesIn(delayFixtures()), fixtureTestName);

}  // namespace
}  // namespace qrn::test
