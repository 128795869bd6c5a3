// Program and transport streams built in memory: the audio delay through the
// whole parser (open GOPs, time stamps around the 2^33 wrap, MPEG-1 and
// MPEG-2 syntax), stream types signalled by descriptors, and the tail window
// of files far larger than the read budget.
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "MpegBuilder.h"
#include "PieceFile.h"
#include "core/Analyze.h"
#include "core/Formatter.h"
#include "core/formats/mpeg/Pes.h"

namespace qrn::test {
namespace {

// Builds MPEG program and transport streams in memory with the builder helpers and runs them
// through analyzeMedia, using MemoryFile for small inputs and PieceFile for a sparse large one.
// The tests check the recognised container, the stream codecs, the audio delay line and the
// duration. The delay cases form a parameterised suite, and build lays out each stream in a fixed
// order: the first video PES, then the audio, then the remaining pictures and a trailing group. In
// the delay streams the transport layout carries video and audio on the two PIDs declared here,
// with stream types 0x02 and 0x03. The tail test places a real fixture at both ends of a far
// larger virtual file and checks that the reads stay within kReadBudget.
constexpr uint16_t kVideoPid = 0x101, kAudioPid = 0x102;
constexpr uint8_t kVideoId = 0xE0, kAudioId = 0xC0;

enum class Mux { Ps1, Ps2, Ts };

struct DelayCase {
  const char* name;
  Mux mux;
  std::vector<int64_t> videoPts;  // coded order; the first picture opens the GOP
  int64_t audioPts;
  int64_t delay;                  // expected, 90 kHz ticks
};

// Video: sequence and group header, then one picture per PES; a second group
// follows whose picture has a smaller stamp, which must not count.
Bytes build(const DelayCase& c) {
  // Only Ps1 uses MPEG-1 syntax; the transport stream uses MPEG-2 PES headers and an MPEG-2
  // sequence header.
  bool mpeg2 = c.mux != Mux::Ps1;
  std::vector<Bytes> video;
  for (size_t i = 0; i < c.videoPts.size(); ++i) {
    // Only the first PES carries the sequence and group headers, so it alone opens the first GOP.
    Bytes es = i == 0 ? mpegSequenceHeader(mpeg2) : Bytes{};
    if (i == 0) {
      Bytes gop = mpegGroupHeader();
      es.insert(es.end(), gop.begin(), gop.end());
    }
    Bytes pic = mpegPicture();
    es.insert(es.end(), pic.begin(), pic.end());
    video.push_back(pesPacket(kVideoId, c.videoPts[i], es, mpeg2));
  }
  Bytes next = mpegGroupHeader(), pic = mpegPicture();
  next.insert(next.end(), pic.begin(), pic.end());
  // This stamp is one second before the first picture, taken modulo the wrap. For example, 10800
  // becomes 2^33 - 79200.
  video.push_back(pesPacket(kVideoId, (c.videoPts[0] + kPtsWrap - 90000) % kPtsWrap, next, mpeg2));
  Bytes audio = pesPacket(kAudioId, c.audioPts, mp2Frames(3), mpeg2);

  if (c.mux == Mux::Ts) {
    std::vector<TsPes> units;
    // Audio sits between the first and second video PES, the same place as in the program stream
    // below.
    units.push_back({kVideoPid, video[0]});
    units.push_back({kAudioPid, audio});
    for (size_t i = 1; i < video.size(); ++i) units.push_back({kVideoPid, video[i]});
    return transportStream({{kVideoPid, 0x02, {}}, {kAudioPid, 0x03, {}}}, units);
  }
  Bytes out = packHeader(mpeg2);
  auto add = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
  add(video[0]);
  // A second pack header comes before the audio PES.
  add(packHeader(mpeg2));
  add(audio);
  for (size_t i = 1; i < video.size(); ++i) add(video[i]);
  return out;
}

class DelayThroughParser : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayThroughParser, AudioMinusEarliestPictureOfFirstGroup) {
  const DelayCase& c = GetParam();
  MemoryFile file(build(c));
  // Delay is audio minus the earliest picture of the first group. For ps2OpenGop that is 12600 -
  // min(10800, 3600, 7200) = 9000.
  MediaInfo info = analyzeMedia(file, kDelayPts);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, c.mux == Mux::Ps1 ? "MPEG-1 PS" : c.mux == Mux::Ps2 ? "MPEG-2 PS" : "MPEG-TS");
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, c.mux == Mux::Ps1 ? "MPEG-1 Video" : "MPEG-2 Video");
  EXPECT_EQ(info.streams[0].width, 160u);
  EXPECT_EQ(info.streams[1].codec, "MPEG-1 Audio Layer II");
  EXPECT_EQ(audioDelayLines(info.audioDelay), std::vector<std::string>{"Audio delay: " + std::to_string(c.delay) + " PTS"});
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DelayThroughParser,
    ::testing::Values(
        DelayCase{"ps2OpenGop", Mux::Ps2, {10800, 3600, 7200}, 12600, 9000},
        DelayCase{"ps2VideoBeforeWrapAudioAfter", Mux::Ps2, {kPtsWrap - 900}, 900, 1800},
        DelayCase{"ps1AudioEarly", Mux::Ps1, {45000, 36000, 40500}, 30000, -6000},
        DelayCase{"tsOpenGopAudioEarly", Mux::Ts, {21600, 14400, 18000}, 9000, -5400},
        DelayCase{"tsAudioBeforeWrap", Mux::Ts, {900, kPtsWrap - 2700}, kPtsWrap - 900, 1800}),
    [](const ::testing::TestParamInfo<DelayCase>& p) { return std::string(p.param.name); });

TEST(MpegDelay, NoLineWithoutFlagsOrWithoutLayerTwoAudio) {
  // The stream is valid and has Layer II audio, but with flags 0 no line is asked for.
  DelayCase c{"", Mux::Ts, {3600}, 7200, 3600};
  MemoryFile plain(build(c));
  EXPECT_TRUE(audioDelayLines(analyzeMedia(plain, 0).audioDelay).empty());

  Bytes ts = transportStream({{kVideoPid, 0x02, {}}, {kAudioPid, 0x81, {}}},
                             {{kVideoPid, pesPacket(kVideoId, 3600, mpegSequenceHeader(true), true)},
                              {kAudioPid, pesPacket(0xBD, 7200, ac3Frame(), true)}});
  MemoryFile ac3(std::move(ts));
  EXPECT_TRUE(audioDelayLines(analyzeMedia(ac3, kDelayMsec | kDelayPts | kDelaySamples).audioDelay).empty());
}

// Without PES time stamps the pack clocks give the duration.
TEST(MpegPs, PackClocksGiveTheDurationWithoutTimeStamps) {
  for (bool mpeg2 : {false, true}) {
    SCOPED_TRACE(mpeg2 ? "MPEG-2" : "MPEG-1");
    Bytes ps = packHeader(mpeg2, 90000);
    // The PES gets -1 for its stamp, so only the pack clocks are timed.
    Bytes pes = pesPacket(kVideoId, -1, mpegSequenceHeader(mpeg2), mpeg2);
    ps.insert(ps.end(), pes.begin(), pes.end());
    // The two clocks differ by 184500 ticks; at 90 kHz that is 2.05 s.
    Bytes last = packHeader(mpeg2, 90000 + 2 * 90000 + 4500);
    ps.insert(ps.end(), last.begin(), last.end());
    MemoryFile file(std::move(ps));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_NEAR(info.duration, 2.05, 1e-9);
  }
}

struct StreamTypeCase {
  const char* name;
  uint8_t type;
  Bytes descriptors;
  const char* codec;
};

TEST(MpegTs, AudioStreamTypesAndDescriptors) {
  // Each variant must resolve to AC-3 or E-AC-3: by stream type, by descriptor tag 0x6A, 0x05 or
  // 0x7A, or by the frame's sync word alone.
  const StreamTypeCase cases[] = {
      {"0x81", 0x81, {}, "AC-3"},
      {"private with AC-3 descriptor", 0x06, {0x6A, 0x01, 0x00}, "AC-3"},
      {"private with registration", 0x06, {0x05, 0x04, 'A', 'C', '-', '3'}, "AC-3"},
      {"private, sync word only", 0x06, {}, "AC-3"},
      {"private with E-AC-3 descriptor", 0x06, {0x7A, 0x01, 0x00}, "E-AC-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes ts = transportStream({{kAudioPid, c.type, c.descriptors}},
                               {{kAudioPid, pesPacket(0xBD, 3600, ac3Frame(), true)}});
    MemoryFile file(std::move(ts));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    // Rate, channels and bit rate are checked only for the AC-3 cases, decoded from the same
    // ac3Frame.
    if (std::string(c.codec) == "AC-3") {
      EXPECT_EQ(info.streams[0].sampleRate, 48000u);
      EXPECT_EQ(info.streams[0].channels, 2u);
      EXPECT_EQ(info.streams[0].bitRate, 192000u);
    }
  }
}

// The fixture's two halves stand at both ends of a large file: the last time
// stamps are only in the tail window.
TEST(MpegTail, DurationFromTheLastTimeStampsOfALargeFile) {
  const struct {
    const char* file;
    uint64_t size;
  } cases[] = {{"ps2-mpeg2-mp2.mpg", 1ull << 30}, {"ts-mpeg2-mp2.ts", (1ull << 30) / 188 * 188}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes bytes = readFile(mediaDir() + "/" + c.file);
    ASSERT_GT(bytes.size(), 8192u);
    MemoryFile small(bytes);
    double expected = analyzeMedia(small, 0).duration;
    // The tail piece starts on a packet boundary of the file's own layout.
    size_t tailStart = bytes.size() / 2 / 188 * 188;
    Bytes front(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(tailStart));
    Bytes back(bytes.begin() + static_cast<std::ptrdiff_t>(tailStart), bytes.end());
    // The back half is placed so that it ends the virtual file, leaving a gap of unread bytes in
    // the middle.
    PieceFile file({{0, front}, {c.size - back.size(), back}}, c.size);
    MediaInfo info = analyzeMedia(file, 0);
    // The total read must not pass the budget, even though the file is far larger.
    EXPECT_LE(file.total(), kReadBudget);
    ASSERT_TRUE(info.recognised);
    EXPECT_NEAR(info.duration, expected, 0.001);
  }
}

}  // namespace
}  // namespace qrn::test
