// Program and transport streams as real recordings leave them: cut from a
// longer recording, typed by a stream map, labelled by PMT descriptors, cut
// short at the end; and how little of a large stream the parsers read.
#include <gtest/gtest.h>

#include <algorithm>

#include "MediaFiles.h"
#include "MpegBuilder.h"
#include "PieceFile.h"
#include "core/Analyze.h"
#include "core/formats/mpeg/GopTracker.h"
#include "core/formats/mpeg/Pes.h"
#include "core/formats/mpeg/StreamStart.h"

namespace qrn::test {
namespace {

constexpr uint16_t kVideoPid = 0x101, kAudioPid = 0x102;
constexpr uint8_t kVideoId = 0xE0, kAudioId = 0xC0;

void add(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) add(out, p);
  return out;
}

// Video whose first PES holds the end of a group cut off by the start of the
// recording (pictures, no sequence header); the next group opens with one.
std::vector<Bytes> cutVideo(bool mpeg2) {
  std::vector<Bytes> pes;
  pes.push_back(pesPacket(kVideoId, 3600, join({mpegPicture(), mpegPicture()}), mpeg2));
  pes.push_back(pesPacket(kVideoId, 10800, join({mpegSequenceHeader(mpeg2), mpegGroupHeader(), mpegPicture()}), mpeg2));
  for (int i = 0; i < 4; ++i) pes.push_back(pesPacket(kVideoId, 14400 + 3600 * i, mpegPicture(), mpeg2));
  return pes;
}

Bytes programStream(const std::vector<Bytes>& video, const Bytes& audio) {
  Bytes ps;
  for (size_t i = 0; i < video.size(); ++i) {
    add(ps, packHeader(true, 3600 * int64_t(i)));
    add(ps, video[i]);
    if (i == 1) add(ps, audio);
  }
  return ps;
}

Bytes transport(const std::vector<Bytes>& video, const Bytes& audio) {
  std::vector<TsPes> units;
  for (size_t i = 0; i < video.size(); ++i) {
    units.push_back({kVideoPid, video[i]});
    if (i == 1) units.push_back({kAudioPid, audio});
  }
  return transportStream({{kVideoPid, 0x02, {}}, {kAudioPid, 0x03, {}}}, units);
}

struct CutCase {
  const char* name;
  bool ts;
  Bytes junk;  // what comes before the first whole pack or packet
};

TEST(MpegCut, ReadFromTheFirstWholePackOrPacket) {
  Bytes audio = pesPacket(kAudioId, 9000, mp2Frames(2), true);
  Bytes ps = programStream(cutVideo(true), audio);
  Bytes ts = transport(cutVideo(true), audio);
  // The end of a packet of another stream: data with start codes in it.
  Bytes pesTail(audio.end() - 300, audio.end());
  Bytes packetTail(ts.begin() + 188 * 3 + 100, ts.begin() + 188 * 4);
  Bytes junkPackets(ts.begin() + 188 * 3, ts.begin() + 188 * 6);
  Bytes pack = packHeader(true);
  Bytes packTail(pack.begin() + 5, pack.end());
  const CutCase cases[] = {
      {"PS inside a packet", false, pesTail},
      {"PS inside a pack header", false, packTail},
      {"PS after a video packet's start code", false, join({{0, 0, 1, 0xE0, 0x01, 0x00, 0x81, 0x80}, pesTail})},
      {"TS inside a packet", true, packetTail},
      {"TS after packets without tables", true, join({packetTail, junkPackets})},
      {"TS at a packet boundary without tables first", true, junkPackets},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(join({c.junk, c.ts ? ts : ps}));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_EQ(info.container, c.ts ? "MPEG-TS" : "MPEG-2 PS");
    EXPECT_FALSE(info.truncated);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[0].codec, "MPEG-2 Video");
    EXPECT_EQ(info.streams[0].width, 160u);
    EXPECT_EQ(info.streams[1].codec, "MPEG-1 Audio Layer II");
  }
}

// Text that happens to hold a pack code or sync bytes is not a stream.
TEST(MpegCut, LookalikesAreNotStreams) {
  Bytes pack = packHeader(true);
  Bytes pes = pesPacket(kAudioId, 9000, Bytes(100, 0x55), true);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"PES without packs", join({Bytes(50, 0x20), pes, pes, Bytes(6000, 0x20)})},
      {"pack code followed by text", join({Bytes(50, 0x20), pack, Bytes(6000, 0x20)})},
      {"sync bytes every 188 bytes, too few", [] {
         Bytes b(188 * 4 + 50, 0x20);
         for (size_t i = 50; i < b.size(); i += 188) b[i] = 0x47;
         return join({b, Bytes(6000, 0x20)});
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes);
    EXPECT_FALSE(analyzeMedia(file, 0).recognised);
  }
}

struct MapCase {
  const char* name;
  bool map;
  uint8_t type, id;
  Bytes descriptors;
  Bytes payload;
  const char* codec;
  uint32_t width, sampleRate;
  const char* language;
};

TEST(MpegPs, StreamMapTypesAndContent) {
  const Bytes spa{0x0A, 0x04, 's', 'p', 'a', 0};
  const MapCase cases[] = {
      {"H.264 by the map", true, 0x1B, kVideoId, {}, h264ParameterSets(), "H.264", 160, 0, ""},
      {"AAC by the map, with language", true, 0x0F, kAudioId, spa, adtsFrames(4), "AAC LC", 0, 44100, "spa"},
      {"HEVC by the map", true, 0x24, kVideoId, {}, Bytes(64, 0x11), "HEVC", 0, 0, ""},
      {"MPEG-2 video by the map", true, 0x02, kVideoId, {}, mpegSequenceHeader(true), "MPEG-2 Video", 160, 0, ""},
      {"H.264 without a map", false, 0, kVideoId, {}, h264ParameterSets(), "H.264", 160, 0, ""},
      {"AAC without a map", false, 0, kAudioId, {}, adtsFrames(4), "AAC LC", 0, 44100, ""},
      {"MPEG audio without a map", false, 0, kAudioId, {}, mp2Frames(3), "MPEG-1 Audio Layer II", 0, 48000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes ps = packHeader(true);
    if (c.map) add(ps, programStreamMap({{c.type, c.id, c.descriptors}}));
    for (int i = 0; i < 3; ++i) {
      add(ps, packHeader(true, 3600 * i));
      add(ps, pesPacket(c.id, 3600 * i, i == 0 ? c.payload : Bytes(32, 0x11), true));
    }
    MemoryFile file(std::move(ps));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_EQ(info.streams[0].width, c.width);
    EXPECT_EQ(info.streams[0].sampleRate, c.sampleRate);
    EXPECT_EQ(info.streams[0].language, c.language);
  }
}

struct LabelCase {
  const char* name;
  uint8_t type;
  Bytes descriptors;
  StreamKind kind;
  const char* codec;
  const char* language;
};

TEST(MpegTs, LanguagesAndSubtitlesFromDescriptors) {
  const LabelCase cases[] = {
      {"ISO 639 language", 0x03, {0x0A, 0x04, 'j', 'p', 'n', 0}, StreamKind::Audio, "MPEG-1 Audio Layer II",
       "jpn"},
      {"upper case folded", 0x03, {0x0A, 0x04, 'E', 'N', 'G', 0}, StreamKind::Audio, "MPEG-1 Audio Layer II", "eng"},
      {"undetermined", 0x03, {0x0A, 0x04, 'u', 'n', 'd', 0}, StreamKind::Audio, "MPEG-1 Audio Layer II", ""},
      {"not letters", 0x03, {0x0A, 0x04, 0, 0, 0, 0}, StreamKind::Audio, "MPEG-1 Audio Layer II", ""},
      {"descriptor shorter than a code", 0x03, {0x0A, 0x02, 'j', 'p'}, StreamKind::Audio, "MPEG-1 Audio Layer II", ""},
      {"descriptor past its loop", 0x03, {0x0A, 0x09, 'j', 'p', 'n'}, StreamKind::Audio, "MPEG-1 Audio Layer II", ""},
      {"DVB subtitles", 0x06, {0x59, 0x08, 'f', 'r', 'e', 0x10, 0, 1, 0, 1}, StreamKind::Subtitle, "DVB Subtitle", "fre"},
      {"teletext", 0x06, {0x56, 0x05, 'd', 'e', 'u', 0x09, 0x00}, StreamKind::Subtitle, "Teletext", "deu"},
      {"AC-3 after the language", 0x06, {0x0A, 0x04, 'p', 'o', 'l', 0, 0x6A, 0x01, 0x00}, StreamKind::Audio, "AC-3",
       "pol"},
      {"DTS descriptor", 0x06, {0x7B, 0x01, 0x00}, StreamKind::Audio, "DTS", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes payload = c.type == 0x06 && c.kind == StreamKind::Audio && std::string(c.codec) == "AC-3" ? ac3Frame()
                    : c.kind == StreamKind::Audio && c.type == 0x03                              ? mp2Frames(3)
                                                                                                 : Bytes(40, 0x0F);
    uint8_t streamId = c.type == 0x03 ? kAudioId : 0xBD;
    Bytes ts = transportStream({{kAudioPid, c.type, c.descriptors}},
                               {{kAudioPid, pesPacket(streamId, 3600, payload, true)},
                                {kAudioPid, pesPacket(streamId, 7200, payload, true)}});
    MemoryFile file(std::move(ts));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].kind, c.kind);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_EQ(info.streams[0].language, c.language);
  }
}

// A PMT of many streams with descriptors spans several packets.
TEST(MpegTs, PmtOverSeveralPackets) {
  std::vector<TsStream> streams;
  std::vector<TsPes> units;
  const char* languages[] = {"eng", "fra", "deu", "ita", "spa", "nld", "swe", "fin", "pol", "jpn", "kor", "zho"};
  for (uint16_t i = 0; i < 12; ++i) {
    const char* l = languages[i];
    Bytes desc{0x0A, 0x04, uint8_t(l[0]), uint8_t(l[1]), uint8_t(l[2]), 0};
    desc.resize(desc.size() + 12, 0);
    for (size_t k = 6; k < desc.size(); k += 6) desc[k] = 0x99, desc[k + 1] = 4;  // unknown descriptors
    streams.push_back({uint16_t(0x200 + i), 0x03, desc});
    units.push_back({uint16_t(0x200 + i), pesPacket(kAudioId, 3600, mp2Frames(2), true)});
  }
  Bytes ts = transportStream(streams, units);
  MemoryFile file(std::move(ts));
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  ASSERT_EQ(info.streams.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(info.streams[i].language, languages[i]);
    EXPECT_EQ(info.streams[i].sampleRate, 48000u);
  }
}

// One transport packet of pid: payload at the end, stuffing before it.
Bytes tsPacket(uint16_t pid, bool unitStart, const Bytes& payload) {
  Bytes p{0x47, static_cast<uint8_t>((unitStart ? 0x40 : 0) | pid >> 8), static_cast<uint8_t>(pid), 0x30};
  size_t fieldLength = 184 - 1 - payload.size();
  p.push_back(static_cast<uint8_t>(fieldLength));
  if (fieldLength > 0) p.push_back(0x00);
  while (p.size() < 188 - payload.size()) p.push_back(0xFF);
  add(p, payload);
  return p;
}

// A long adaptation field leaves the PES header no room: it ends in the
// next packet of its PID, and its time stamp still counts.
TEST(MpegTs, PesHeaderOverTwoPackets) {
  Bytes first = pesPacket(kAudioId, 3600, mp2Frames(1), true);
  Bytes second = pesPacket(kAudioId, 3600 + 2 * 2160, mp2Frames(1), true);
  for (size_t split : {3u, 6u, 9u, 12u, 13u}) {
    SCOPED_TRACE(split);
    Bytes ts = transportStream({{kAudioPid, 0x03, {}}}, {});
    add(ts, tsPacket(kAudioPid, true, Bytes(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(split))));
    Bytes rest(first.begin() + static_cast<std::ptrdiff_t>(split), first.end());
    for (size_t at = 0; at < rest.size(); at += 150) {
      size_t take = std::min<size_t>(150, rest.size() - at);
      add(ts, tsPacket(kAudioPid, false, Bytes(rest.begin() + static_cast<std::ptrdiff_t>(at),
                                              rest.begin() + static_cast<std::ptrdiff_t>(at + take))));
    }
    for (size_t at = 0; at < second.size(); at += 150) {
      size_t take = std::min<size_t>(150, second.size() - at);
      add(ts, tsPacket(kAudioPid, at == 0, Bytes(second.begin() + static_cast<std::ptrdiff_t>(at),
                                                 second.begin() + static_cast<std::ptrdiff_t>(at + take))));
    }
    MemoryFile file(std::move(ts));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].sampleRate, 48000u);
    // From the first stamp to the end of the second packet's frame.
    EXPECT_NEAR(info.streams[0].duration, 3 * 2160 / 90000.0, 1e-9);
  }
}

struct EndCase {
  const char* name;
  bool ts;
  size_t cut;       // bytes taken off the end
  uint64_t size;    // 0: the stream as it is; else spliced to this size
  bool truncated;
};

// "The file ends early" only for a packet the end of the file cuts.
TEST(MpegEnd, TruncatedOnlyWhenAPacketRunsPastTheEnd) {
  Bytes audio = pesPacket(kAudioId, 9000, mp2Frames(2), true);
  const EndCase cases[] = {
      {"PS whole", false, 0, 0, false},
      {"PS last packet cut", false, 100, 0, true},
      {"TS whole", true, 0, 0, false},
      {"TS last packet cut", true, 100, 0, true},
      {"PS of a gigabyte, whole", false, 0, 1ull << 30, false},
      {"PS of a gigabyte, last packet cut", false, 100, 1ull << 30, true},
      {"TS of a gigabyte, whole", true, 0, (1ull << 30) / 188 * 188, false},
      {"TS of a gigabyte, last packet cut", true, 100, (1ull << 30) / 188 * 188 - 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.ts ? transport(cutVideo(true), audio) : programStream(cutVideo(true), audio);
    bytes.resize(bytes.size() - c.cut);
    MediaInfo info;
    if (c.size == 0) {
      MemoryFile file(bytes);
      info = analyzeMedia(file, 0);
    } else {
      // The same stream at the start and at the end of a large file.
      PieceFile file({{0, bytes}, {c.size - bytes.size(), bytes}}, c.size);
      info = analyzeMedia(file, 0);
    }
    ASSERT_TRUE(info.recognised);
    EXPECT_EQ(info.truncated, c.truncated);
  }
}

// The head scan stops once every stream is known; the tail is read back
// only as far as the last time stamps.
TEST(MpegReads, LargeStreamsReadTheirHeadAndTailOnly) {
  constexpr uint64_t kMostBytes = 160 * 1024;
  const struct {
    const char* file;
    uint64_t size;
  } cases[] = {{"ps2-mpeg2-mp2.mpg", 1ull << 30},
               {"ps2-mpeg2-ac3-dvdsub.vob", 1ull << 30},
               {"ps2-h264-aac-map.mpg", 1ull << 30},
               {"ts-mpeg2-mp2.ts", (1ull << 30) / 188 * 188},
               {"ts-mp2-jpn-eac3-eng-dvbsub-fre.ts", (1ull << 30) / 188 * 188},
               {"m2ts-mpeg2-mp2.m2ts", (1ull << 30) / 192 * 192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes bytes = readFile(mediaDir() + "/" + c.file);
    MemoryFile small(bytes);
    MediaInfo expected = analyzeMedia(small, 0);
    // The whole fixture at the start and again at the end: time stamps of
    // the end are those of the fixture's end.
    PieceFile file({{0, bytes}, {c.size - bytes.size(), bytes}}, c.size);
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_LE(file.total(), kMostBytes);
    ASSERT_EQ(info.streams.size(), expected.streams.size());
    EXPECT_NEAR(info.duration, expected.duration, 0.001);
    for (size_t i = 0; i < info.streams.size(); ++i) {
      EXPECT_EQ(info.streams[i].codec, expected.streams[i].codec);
      EXPECT_EQ(info.streams[i].width, expected.streams[i].width);
      EXPECT_EQ(info.streams[i].sampleRate, expected.streams[i].sampleRate);
      EXPECT_EQ(info.streams[i].language, expected.streams[i].language);
    }
  }
}

// Video every 0.2 s for 12 s, a first audio stream from 0.5 s and a second
// one from `secondAt` (90 kHz ticks), every stream declared (system header
// or PMT) unless a program stream says nothing; a transport stream without
// PCR runs on its time stamps.
Bytes lateSecondAudio(bool ts, int64_t secondAt, bool declared = true, size_t pictureBytes = 64) {
  constexpr uint8_t kSecondId = 0xC1;
  constexpr uint16_t kSecondPid = 0x103;
  constexpr int64_t kStep = 18000;
  Bytes ps = packHeader(true, 0);
  if (declared) add(ps, systemHeader({kVideoId, kAudioId, kSecondId}));
  std::vector<TsPes> units;
  auto put = [&](uint16_t pid, uint8_t id, int64_t pts, const Bytes& payload) {
    Bytes pes = pesPacket(id, pts, payload, true);
    if (ts) units.push_back({pid, pes});
    else add(ps, join({packHeader(true, pts), pes}));
  };
  for (int64_t t = 0; t <= 12 * kPtsClock; t += kStep) {
    Bytes picture = t == 0 ? join({mpegSequenceHeader(true), mpegGroupHeader(), mpegPicture()}) : mpegPicture();
    picture.resize(std::max(picture.size(), pictureBytes), 0x55);
    put(kVideoPid, kVideoId, t, picture);
    if (t >= kPtsClock / 2) put(kAudioPid, kAudioId, t, mp2Frames(1));
    if (t >= secondAt) put(kSecondPid, kSecondId, t, mp2Frames(1));
  }
  if (!ts) return ps;
  return transportStream({{kVideoPid, 0x02, {}}, {kAudioPid, 0x03, {}}, {kSecondPid, 0x03, {}}}, units);
}

// A declared audio stream whose data starts within 10 s of clock is found;
// one that starts later is listed from its declaration, with a note.
TEST(MpegClockBound, DeclaredStreamsAreWaitedForTenSecondsOfClock) {
  const struct {
    const char* name;
    bool ts;
    int64_t secondAt;
    bool found;
  } cases[] = {{"PS, at 9 s", false, 9 * kPtsClock, true},
               {"PS, at 11 s", false, 11 * kPtsClock, false},
               {"TS, at 9 s", true, 9 * kPtsClock, true},
               {"TS, at 11 s", true, 11 * kPtsClock, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(lateSecondAudio(c.ts, c.secondAt));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.streams.size(), 3u);
    EXPECT_EQ(info.streams[1].sampleRate, 48000u);
    EXPECT_EQ(info.streams[2].kind, StreamKind::Audio);
    EXPECT_EQ(info.streams[2].sampleRate, c.found ? 48000u : 0u);
    std::vector<std::string> notes;
    if (!c.found) notes.push_back("the parameters of stream 3, which carries no data in the first 10 s");
    EXPECT_EQ(info.leftOut, notes);
  }
}

// Without declarations a program stream is read until its clock has run 2 s
// without a new stream (and to the end of the bytes then at hand: 32 KB
// pictures keep those to a fraction of a second).
TEST(MpegClockBound, UndeclaredStreamsUntilTwoQuietSeconds) {
  constexpr size_t kPictureBytes = 32 * 1024;
  const struct {
    int64_t secondAt;
    size_t streams;
  } cases[] = {{22 * kPtsClock / 10, 3}, {4 * kPtsClock, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondAt);
    MemoryFile file(lateSecondAudio(false, c.secondAt, false, kPictureBytes));
    MediaInfo info = analyzeMedia(file, 0);
    EXPECT_EQ(info.streams.size(), c.streams);
    EXPECT_TRUE(info.leftOut.empty());
  }
}

// The PAT and PMT first met past the old 512 KiB window (a capture that
// starts with other traffic) still make the stream a transport stream.
TEST(MpegTs, TablesFoundFarIn) {
  Bytes filler;
  constexpr size_t kFillerPackets = 4000;  // about 750 KB of null packets
  for (size_t i = 0; i < kFillerPackets; ++i) {
    Bytes packet(188, 0xFF);
    packet[0] = 0x47, packet[1] = 0x1F, packet[2] = 0xFF, packet[3] = 0x10;
    add(filler, packet);
  }
  Bytes audio = pesPacket(kAudioId, 9000, mp2Frames(2), true);
  MemoryFile file(join({filler, transport(cutVideo(true), audio)}));
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "MPEG-TS");
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[1].sampleRate, 48000u);
}

// A stream followed by bytes that are no packets, while a declared stream
// is still awaited: the scan stops within its byte bound and says so.
TEST(MpegGarbage, ScanStopsWithinItsByteBound) {
  constexpr size_t kGarbage = 6 * 1024 * 1024;
  constexpr uint64_t kMostRead = 2 * 1024 * 1024 + 512 * 1024;
  Bytes audio = pesPacket(kAudioId, 9000, mp2Frames(2), true);
  Bytes ps = join({packHeader(true, 0), systemHeader({kVideoId, kAudioId, 0xC1}), programStream(cutVideo(true), audio)});
  std::vector<TsPes> units;
  for (const auto& v : cutVideo(true)) units.push_back({kVideoPid, v});
  Bytes ts = transportStream({{kVideoPid, 0x02, {}}, {kAudioPid, 0x03, {}}}, units);
  for (const Bytes* stream : {&ps, &ts}) {
    SCOPED_TRACE(stream == &ps ? "PS" : "TS");
    PieceFile file({{0, *stream}}, stream->size() + kGarbage);
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_TRUE(info.recognised);
    EXPECT_LE(file.total(), kMostRead);
    bool said = false;
    for (const auto& what : info.leftOut) said = said || what.find("hold no packet") != std::string::npos;
    EXPECT_TRUE(said);
  }
}

// A picture header with its temporal reference (display order in the group).
Bytes picture(uint32_t temporalReference) {
  return {0, 0, 1, 0x00, static_cast<uint8_t>(temporalReference >> 2),
          static_cast<uint8_t>((temporalReference & 3) << 6 | 0x0F), 0xFF, 0xF8};
}

struct GopFeed {
  Bytes bytes;
  int64_t pts;  // negative: none
};

struct GopCase {
  const char* name;
  std::vector<GopFeed> feeds;
  bool settled;
  bool known;
  int64_t earliest;
};

TEST(GopTracker, SettledByTheFirstPictureShownOrTheGroupsEnd) {
  const Bytes seq = mpegSequenceHeader(true), gop = mpegGroupHeader();
  const GopCase cases[] = {
      {"open group: I then the B shown first", {{join({seq, gop, picture(2)}), 10800}, {picture(0), 3600}}, true,
       true, 3600},
      {"open group: not yet the first shown", {{join({seq, gop, picture(2)}), 10800}, {picture(1), 7200}}, false,
       true, 7200},
      {"first shown without a stamp waits for the group's end",
       {{join({seq, gop, picture(1)}), 7200}, {picture(0), -1}, {join({gop, picture(1)}), 100}}, true, true, 7200},
      {"pictures before the first header are not the group's",
       {{join({picture(0), picture(1)}), 900}, {join({seq, gop, picture(0)}), 4500}}, true, true, 4500},
      {"nothing but a cut group", {{join({picture(0), picture(1)}), 900}}, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GopTracker tracker;
    for (const auto& f : c.feeds) tracker.feed(f.bytes.data(), f.bytes.size(), f.pts >= 0, f.pts < 0 ? 0 : f.pts);
    EXPECT_EQ(tracker.settled(), c.settled);
    EXPECT_EQ(tracker.known(), c.known);
    if (c.known) EXPECT_EQ(tracker.earliestPts(), c.earliest);
  }
}

struct StartCase {
  const char* name;
  Bytes bytes;
  EsCodec codec;
  bool sniff;
  bool final;
  size_t at;        // SIZE_MAX: none
  EsCodec found;
};

TEST(StreamStart, FirstSequenceHeaderOrParameterSet) {
  const Bytes slices{0, 0, 1, 0x67, 0x42, 0x11, 0x22, 0x33, 0, 0, 1, 0x68, 0x42, 0x11};
  const Bytes pad(100, 0x55);
  const StartCase cases[] = {
      {"MPEG-2 after a picture", join({mpegPicture(), mpegSequenceHeader(true), pad}), EsCodec::MpegVideo, false,
       false, 64, EsCodec::MpegVideo},
      {"H.264 SPS", join({Bytes{0, 0, 1, 0x09, 0xF0}, h264ParameterSets(), pad}), EsCodec::H264, false, false, 6,
       EsCodec::H264},
      {"HEVC VPS", join({Bytes{9, 9, 0, 0, 1, 0x40, 0x01}, pad}), EsCodec::Hevc, false, false, 2, EsCodec::Hevc},
      {"sniffed H.264", join({h264ParameterSets(), pad}), EsCodec::MpegVideo, true, false, 1, EsCodec::H264},
      {"sniffed HEVC", join({Bytes{0, 0, 1, 0x42, 0x01}, pad}), EsCodec::MpegVideo, true, false, 0, EsCodec::Hevc},
      {"MPEG-2 slices are not an SPS", join({slices, pad}), EsCodec::MpegVideo, true, false, SIZE_MAX,
       EsCodec::MpegVideo},
      {"only the stream's own codec", join({h264ParameterSets(), pad}), EsCodec::MpegVideo, false, false, SIZE_MAX,
       EsCodec::MpegVideo},
      {"header near the end waits", join({pad, mpegSequenceHeader(true)}), EsCodec::MpegVideo, false, false,
       SIZE_MAX, EsCodec::MpegVideo},
      {"header near the end of the last bytes", join({pad, mpegSequenceHeader(true)}), EsCodec::MpegVideo, false,
       true, 100, EsCodec::MpegVideo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoStart vs = findVideoStart(c.bytes.data(), c.bytes.size(), c.codec, c.sniff, c.final);
    EXPECT_EQ(vs.at, c.at == SIZE_MAX ? c.bytes.size() : c.at);
    EXPECT_LE(vs.keepFrom, c.bytes.size());
    if (c.at != SIZE_MAX) EXPECT_EQ(vs.codec, c.found);
  }
}

TEST(StreamStart, AudioSniffing) {
  const struct {
    const char* name;
    Bytes bytes;
    EsCodec codec;
  } cases[] = {
      {"ADTS", adtsFrames(3), EsCodec::Aac},
      {"MPEG audio", mp2Frames(3), EsCodec::MpegAudio},
      {"ADTS after junk", join({Bytes(7, 0x12), adtsFrames(3)}), EsCodec::Aac},
      {"ADTS sync without a second frame", join({adtsFrames(1), Bytes(40, 0x12)}), EsCodec::Unknown},
      {"nothing", Bytes(64, 0x12), EsCodec::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sniffAudioCodec(c.bytes.data(), c.bytes.size()), c.codec);
  }
}

}  // namespace
}  // namespace qrn::test
