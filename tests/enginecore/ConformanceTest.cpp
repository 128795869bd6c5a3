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
// Cover pictures and attachments, which ffprobe lists as streams, are left
// out of the stream comparison.
// Tags: where ffprobe reports one of the keys in kComparedTags (for the file
// or, as for Ogg, its first stream), ours must hold the same value; a
// stream's language must be ffprobe's where it gives one other than "und".
// ffprobe's ";" between a field's values is our "; ".
// Every file, however large, is analysed with at most kMostBytesRead bytes
// read, MPEG program and transport streams (read by their clock) with at most
// kMostStreamBytesRead; large fixtures built at test time
// (QRN_LARGE_MEDIA_DIR) run too.
// Optional <name>.delay holds "ms=", "pts=" and "samples=" lines: the audio
// delay that flag bits 1, 2 and 4 must each print (as a number in one line).
// Damaged copies, named truncated-*, garbage-*, corrupted-* or crash-*, only
// have to be analysed without a crash and within the text budget.
// WavPack files are analysed with kWavPackMetaSeek, as their length may only be
// known from the last block.
// Where ffprobe is plainly wrong about a fixture, <name>.override holds the
// right fields in the same form, after "#" lines that say why; they replace
// ffprobe's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "MediaFiles.h"
#include "TestTags.h"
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
    {"asf", {"ASF"}},
    {"flv", {"FLV"}},
    {"aiff", {"AIFF"}},
    {"aac", {"ADTS AAC"}},
    {"ac3", {"AC-3"}},
    {"eac3", {"E-AC-3"}},
    {"dts", {"DTS"}},
    {"caf", {"CAF"}},
    {"w64", {"Wave64"}},
    {"tta", {"TTA"}},
    {"au", {"AU"}},
    {"mxf", {"MXF"}},
    {"ape", {"APE"}},
    {"mpc", {"Musepack"}},
    {"mpc8", {"Musepack"}},
    {"tak", {"TAK"}},
    {"dsf", {"DSF"}},
    {"iff", {"DSDIFF"}},
    {"dv", {"DV"}},
};

const NameMap kCodecs[] = {
    {"pcm_s16le", {"PCM"}}, {"pcm_s24le", {"PCM"}}, {"pcm_u8", {"PCM"}}, {"pcm_s32le", {"PCM"}},
    {"pcm_f32le", {"PCM float"}}, {"pcm_dvd", {"LPCM", "PCM"}}, {"pcm_bluray", {"LPCM", "PCM"}},
    {"mp1", {"MP1"}}, {"mp2", {"MP2", "MPEG-1 Audio Layer II", "MPEG-2 Audio Layer II"}},
    {"mp3", {"MP3", "MPEG-1 Audio Layer III", "MPEG-2 Audio Layer III"}},
    {"flac", {"FLAC"}}, {"vorbis", {"Vorbis"}}, {"opus", {"Opus"}}, {"wavpack", {"WavPack"}},
    {"aac", {"AAC"}}, {"aac_latm", {"AAC", "HE-AAC"}}, {"ac3", {"AC-3"}}, {"eac3", {"E-AC-3"}}, {"dts", {"DTS"}},
    {"mpeg1video", {"MPEG-1 Video"}}, {"mpeg2video", {"MPEG-2 Video"}},
    {"mpeg4", {"MPEG-4 Visual"}}, {"h264", {"H.264", "AVC"}}, {"hevc", {"HEVC", "H.265"}},
    {"mjpeg", {"MJPEG"}}, {"vp8", {"VP8"}}, {"vp9", {"VP9"}}, {"av1", {"AV1"}},
    {"theora", {"Theora"}}, {"speex", {"Speex"}},
    {"pcm_s16be", {"PCM"}}, {"pcm_s24be", {"PCM"}}, {"pcm_s32be", {"PCM"}}, {"pcm_s8", {"PCM"}},
    {"pcm_f32be", {"PCM float"}}, {"pcm_f64be", {"PCM float"}}, {"pcm_alaw", {"A-law"}},
    {"pcm_mulaw", {"mu-law"}}, {"alac", {"ALAC"}}, {"tta", {"TTA"}}, {"adpcm_ima_qt", {"IMA ADPCM"}},
    {"wmv1", {"WMV"}}, {"wmv2", {"WMV"}}, {"wmv3", {"WMV", "VC-1"}}, {"vc1", {"VC-1", "WMV"}},
    {"wmav1", {"WMA"}}, {"wmav2", {"WMA"}}, {"wmapro", {"WMA Pro"}}, {"wmalossless", {"WMA Lossless"}},
    {"flv1", {"Sorenson Spark"}}, {"vp6f", {"VP6"}}, {"nellymoser", {"Nellymoser"}},
    {"subrip", {"SubRip", "SRT"}}, {"ass", {"ASS", "SSA"}}, {"mov_text", {"Timed Text", "tx3g"}},
    {"webvtt", {"WebVTT"}}, {"dvd_subtitle", {"VobSub", "DVD"}}, {"hdmv_pgs_subtitle", {"PGS"}},
    {"dvb_subtitle", {"DVB"}},
    {"ape", {"Monkey's Audio"}}, {"musepack7", {"Musepack SV7"}}, {"musepack8", {"Musepack SV8"}},
    {"dsd_lsbf_planar", {"DSD"}}, {"dsd_msbf_planar", {"DSD"}}, {"dsd_lsbf", {"DSD"}}, {"dsd_msbf", {"DSD"}},
    {"dst", {"DST"}}, {"dvvideo", {"DV"}},
    {"prores", {"ProRes"}}, {"dnxhd", {"VC-3"}}, {"utvideo", {"Ut Video"}}, {"qtrle", {"QuickTime RLE"}},
    {"h263", {"H.263"}}, {"ffv1", {"FFV1"}}, {"huffyuv", {"HuffYUV"}}, {"ffvhuff", {"HuffYUV"}},
    {"cinepak", {"Cinepak"}}, {"gsm_ms", {"GSM"}}, {"adpcm_g726", {"G.726"}}, {"adpcm_g722", {"G.722"}},
    {"adpcm_ms", {"MS ADPCM"}}, {"adpcm_ima_wav", {"IMA ADPCM"}}, {"adpcm_yamaha", {"Yamaha ADPCM"}},
    // An MP4 chapter track: QuickTime text that ffprobe lists as data.
    {"bin_data", {"Timed Text"}},
};

// Tag keys compared with ffprobe's (ours: the canonical key of Tags.h).
const struct {
  const char* ffprobe;
  const char* ours;
} kComparedTags[] = {
    {"title", "title"}, {"artist", "artist"}, {"album_artist", "album_artist"}, {"album", "album"},
    {"genre", "genre"}, {"composer", "composer"},
};

// What one analysis may read of any file.
constexpr uint64_t kMostBytesRead = 1024 * 1024;
// What it may read of a program or transport stream, whose audio may start
// seconds after its video: 2 s of a 20 Mb/s recording and its tail, what
// ffprobe reads of such files (5 to 6 MB).
constexpr uint64_t kMostStreamBytesRead = 6 * 1024 * 1024;

Fields readFlat(const std::string& path) {
  Fields fields;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == '#') continue;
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

MediaInfo analyze(const std::string& path, uint32_t flags, uint64_t* bytesRead = nullptr) {
  DiskFile file(path);
  EXPECT_TRUE(file.opened()) << path;
  MediaInfo info = analyzeMedia(file, flags);
  if (bytesRead) *bytesRead = file.bytesRead();
  return info;
}

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// ffprobe's value for a tag key, whatever case ffprobe gives the key in.
std::string ffprobeTag(const Fields& f, const std::string& prefix, const std::string& key) {
  for (const auto& [k, v] : f)
    if (k.size() == prefix.size() + key.size() && k.compare(0, prefix.size(), prefix) == 0 &&
        lower(k.substr(prefix.size())) == key)
      return v;
  return "";
}

// ffprobe joins the values of a field given several times with ";", the
// report with "; ".
std::string ourSeparator(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == ';' && (i + 1 == value.size() || value[i + 1] != ' ')) out += ' ';
  }
  return out;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, MatchesFfprobe) {
  const std::string path = GetParam();
  const std::string name = fileName(path);
  bool wavPack = name.size() > 3 && name.compare(name.size() - 3, 3, ".wv") == 0;
  uint64_t bytesRead = 0;
  MediaInfo info = analyze(path, wavPack ? kWavPackMetaSeek : 0, &bytesRead);
  std::string text = fitLines(formatLines(info), [](const std::string& s) { return s; });
  EXPECT_LE(text.size(), kTextBudget);
  bool stream = info.container.rfind("MPEG-", 0) == 0 || info.container == "M2TS";
  EXPECT_LE(bytesRead, stream ? kMostStreamBytesRead : kMostBytesRead);
  if (isDamaged(name)) return;

  Fields f = readFlat(path + ".ffprobe");
  ASSERT_FALSE(f.empty()) << "no ffprobe fields for " << name;
  if (std::ifstream fixes{path + ".override"}) {
    std::string why;
    std::getline(fixes, why);
    EXPECT_EQ(why.rfind("# ", 0), 0u) << name << ".override does not say why";
    for (const auto& [key, value] : readFlat(path + ".override")) f[key] = value;
  }
  ASSERT_TRUE(info.recognised) << text;
  EXPECT_TRUE(namesMatch(kFormats, std::size(kFormats), f["format.format_name"], info.container))
      << f["format.format_name"] << " vs " << info.container;

  double duration = number(f, "format.duration");
  if (!std::isnan(duration)) EXPECT_NEAR(info.duration, duration, duration * 0.005) << text;

  // Cover pictures and attachments (fonts) are not streams of ours: the
  // cover has its own line.
  std::vector<std::string> keys;
  size_t count = static_cast<size_t>(number(f, "format.nb_streams"));
  for (size_t i = 0; i < count; ++i) {
    std::string key = "streams.stream." + std::to_string(i) + ".";
    if (f[key + "codec_type"] != "attachment" && f[key + "disposition.attached_pic"] != "1") keys.push_back(key);
  }
  ASSERT_EQ(info.streams.size(), keys.size()) << text;
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("stream " + std::to_string(i));
    const StreamInfo& s = info.streams[i];
    const std::string& key = keys[i];
    EXPECT_EQ(kindName(s.kind), f[key + "codec_type"]);
    EXPECT_TRUE(namesMatch(kCodecs, std::size(kCodecs), f[key + "codec_name"], s.codec))
        << f[key + "codec_name"] << " vs " << s.codec;
    double rate = number(f, key + "sample_rate");
    if (!std::isnan(rate)) EXPECT_EQ(s.sampleRate, rate);
    double channels = number(f, key + "channels");
    if (!std::isnan(channels)) EXPECT_EQ(s.channels, channels);
    std::string language = ffprobeTag(f, key + "tags.", "language");
    if (!language.empty() && language != "und") EXPECT_EQ(s.language, language);
    if (s.kind != StreamKind::Video) continue;
    EXPECT_EQ(s.width, number(f, key + "width"));
    EXPECT_EQ(s.height, number(f, key + "height"));
    double fps = number(f, key + "r_frame_rate"), avg = number(f, key + "avg_frame_rate");
    bool near = std::fabs(s.frameRate - fps) < fps * 0.001 || std::fabs(s.frameRate - avg) < avg * 0.001;
    EXPECT_TRUE(near) << s.frameRate << " vs " << fps << " / " << avg;
  }
  for (const auto& tag : kComparedTags) {
    std::string theirs = ffprobeTag(f, "format.tags.", tag.ffprobe);
    // Ogg keeps its comments with the stream they belong to; elsewhere a
    // stream's title is its own name (a Matroska track's), not the file's.
    if (theirs.empty() && f["format.format_name"] == "ogg")
      theirs = ffprobeTag(f, "streams.stream.0.tags.", tag.ffprobe);
    if (!theirs.empty()) EXPECT_EQ(tagOf(info, tag.ours), ourSeparator(theirs)) << "tag " << tag.ours << "\n" << text;
  }
}

class Delay : public ::testing::TestWithParam<std::string> {};

// Flag bits 1, 2, 4 each print the delay in their unit; none prints no delay.
TEST_P(Delay, OneLinePerFlagBit) {
  const std::string name = GetParam();
  Fields delay = readFlat(name + ".delay");
  ASSERT_FALSE(delay.empty());
  EXPECT_TRUE(audioDelayLines(analyze(name, 0).audioDelay).empty());
  const struct {
    uint32_t flag;
    const char* key;
  } units[] = {{kDelayMsec, "ms"}, {kDelayPts, "pts"}, {kDelaySamples, "samples"}};
  for (const auto& unit : units) {
    SCOPED_TRACE(unit.key);
    std::vector<std::string> lines = audioDelayLines(analyze(name, unit.flag).audioDelay);
    ASSERT_EQ(lines.size(), 1u);
    std::regex number("(^|[^0-9+-])" + std::regex_replace(delay[unit.key], std::regex("\\+"), "") + "([^0-9]|$)");
    EXPECT_TRUE(std::regex_search(lines[0], number)) << lines[0] << " lacks " << delay[unit.key];
  }
  EXPECT_EQ(audioDelayLines(analyze(name, kDelayMsec | kDelayPts | kDelaySamples).audioDelay).size(), 3u);
}

std::vector<std::string> delayFixtures() {
  std::vector<std::string> paths;
  for (const auto& path : allMediaPaths())
    if (std::ifstream(path + ".delay")) paths.push_back(path);
  return paths;
}

INSTANTIATE_TEST_SUITE_P(Media, Conformance, ::testing::ValuesIn(allMediaPaths()), fixtureTestName);
INSTANTIATE_TEST_SUITE_P(Media, Delay, ::testing::ValuesIn(delayFixtures()), fixtureTestName);

}  // namespace
}  // namespace qrn::test
