// FLV built in memory: AMF0 script data under damage, the codec headers of
// audio and video tags, and files of gigabytes whose length comes from the
// last tag at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "MediaFiles.h"
#include "PieceFile.h"
#include "TestBytes.h"
#include "core/Analyze.h"
#include "core/formats/flv/Amf.h"
#include "core/formats/flv/TagStreams.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;
// One gibibyte, 2^30 bytes.
constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

// An AMF0 string: marker 2, a 16-bit big-endian length, then the bytes.
Bytes amfString(const std::string& s) { return ByteWriter().le(2, 1).be(s.size(), 2).text(s).bytes; }
// An AMF0 number: marker 0, then the double's bit pattern, copied with memcpy and written
// big-endian.
Bytes amfNumber(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return ByteWriter().le(0, 1).be(bits, 8).bytes;
}
// An AMF0 boolean: marker 1, then 0 or 1.
Bytes amfBool(bool b) { return {1, static_cast<uint8_t>(b)}; }
// An object key has no marker, only a 16-bit length and its bytes.
Bytes key(const std::string& k) { return ByteWriter().be(k.size(), 2).text(k).bytes; }
// An empty key followed by marker 9 ends an object or an ECMA array.
const Bytes kEnd = {0, 0, 9};

// An ECMA array (or an object) of the given entries, each key then value.
Bytes amfMap(const std::vector<std::pair<std::string, Bytes>>& entries, bool ecma = true) {
  ByteWriter w;
  // Marker 8, the ECMA array, carries a 32-bit entry count; marker 3, the object, has none. Both
  // end with kEnd.
  w.le(ecma ? 8 : 3, 1);
  if (ecma) w.be(entries.size(), 4);
  for (const auto& [k, v] : entries) w.add(key(k)).add(v);
  return w.add(kEnd).bytes;
}

// Wraps a number in depth objects, each holding the single key "n". nested(40) is deep enough to
// be reported as damaged.
Bytes nested(int depth) {
  Bytes v = amfNumber(1);
  for (int i = 0; i < depth; ++i) v = amfMap({{"n", v}}, false);
  return v;
}

TEST(FlvAmf, ScriptDataValuesAndBounds) {
  // Marker 10 is a strict array: a count of 2 and two numbers, with no end marker.
  Bytes strictArray = ByteWriter().le(10, 1).be(2, 4).add(amfNumber(0)).add(amfNumber(1)).bytes;
  // Covers each marker the reader meets: marker 11 is a date of 10 bytes, and a lone 5 is null.
  // The test expects the nested "keyframes" object to come back with kind Other.
  Bytes good = ByteWriter()
                   .add(amfString("onMetaData"))
                   .add(amfMap({{"duration", amfNumber(12.5)},
                                {"stereo", amfBool(true)},
                                {"title", amfString("T")},
                                {"keyframes", amfMap({{"times", strictArray}}, false)},
                                {"when", ByteWriter().le(11, 1).zeros(10).bytes},
                                {"none", {5}},
                                {"artist", amfString("A")}}))
                   .bytes;
  auto withTail = [](const Bytes& prefix, const Bytes& tail) {
    return ByteWriter().add(prefix).add(tail).bytes;
  };
  // The ECMA array claims 2 entries but holds only "duration". Each damaged case appends a second
  // entry, so the one good entry is expected to survive beside the damage flag. Alone, start
  // counts as having no end marker.
  Bytes start =
      ByteWriter().add(amfString("onMetaData")).le(8, 1).be(2, 4).add(key("duration")).add(amfNumber(3)).bytes;
  const struct {
    const char* name;
    Bytes bytes;
    const char* callName;
    std::vector<std::string> keys;
    bool damaged;
  } cases[] = {
      {"every kind of value", good, "onMetaData",
       {"duration", "stereo", "title", "keyframes", "when", "none", "artist"}, false},
      {"an object instead of an array",
       ByteWriter().add(amfString("onMetaData")).add(amfMap({{"width", amfNumber(320)}}, false)).bytes, "onMetaData",
       {"width"}, false},
      {"a string longer than the tag",
       withTail(start, ByteWriter().add(key("title")).le(2, 1).be(500, 2).text("x").bytes), "onMetaData",
       {"duration"}, true},
      {"a strict array counting more than the tag holds",
       withTail(start, ByteWriter().add(key("a")).le(10, 1).be(0xFFFFFFFF, 4).bytes), "onMetaData", {"duration"}, true},
      {"nesting too deep", withTail(start, ByteWriter().add(key("deep")).add(nested(40)).bytes), "onMetaData",
       {"duration"}, true},
      {"an unknown marker", withTail(start, ByteWriter().add(key("odd")).le(0x42, 1).bytes), "onMetaData", {"duration"},
       true},
      {"no end marker", start, "onMetaData", {"duration"}, true},
      {"not a call", amfNumber(1), "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases expect a number where the call name belongs to give an empty name, no entries and
    // no damage.
    flv::ScriptData d = flv::readScriptData(ByteReader(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(d.name, c.callName);
    EXPECT_EQ(d.damaged, c.damaged);
    std::vector<std::string> keys;
    for (const auto& e : d.entries) keys.push_back(e.first);
    EXPECT_EQ(keys, c.keys);
  }
  flv::ScriptData d = flv::readScriptData(ByteReader(good.data(), good.size()));
  ASSERT_EQ(d.entries.size(), 7u);
  EXPECT_EQ(d.entries[0].second.kind, flv::AmfValue::Kind::Number);
  EXPECT_DOUBLE_EQ(d.entries[0].second.number, 12.5);
  EXPECT_TRUE(d.entries[1].second.boolean);
  EXPECT_EQ(d.entries[2].second.text, "T");
  EXPECT_EQ(d.entries[3].second.kind, flv::AmfValue::Kind::Other);
}

// The first byte's high nibble is the format, bits 3 and 2 index 5.5, 11, 22 or 44 kHz, bit 1
// chooses 8 or 16 bits, and bit 0 mono or stereo. For example 0x34 is format 3, index 1 (11025
// Hz), 8 bits, mono. Nellymoser 8 and 16 kHz (formats 5 and 4), Speex and A-law have fixed rates.
// Only PCM is expected to report bits.
TEST(FlvTagStreams, AudioFormats) {
  const struct {
    const char* name;
    Bytes data;
    const char* codec;
    uint32_t rate, channels, bits;
    bool configured;
  } cases[] = {
      {"PCM, 44 kHz, 16 bits, stereo", {0x0F}, "PCM", 44100, 2, 16, true},
      {"PCM little-endian, 11 kHz, 8 bits, mono", {0x34}, "PCM", 11025, 1, 8, true},
      {"5.5 kHz", {0x30}, "PCM", 5512, 1, 8, true},
      {"Nellymoser 8 kHz", {0x52}, "Nellymoser", 8000, 1, 0, true},
      {"Nellymoser 16 kHz", {0x42}, "Nellymoser", 16000, 1, 0, true},
      {"Nellymoser at the flags' rate", {0x6A}, "Nellymoser", 22050, 1, 0, true},
      {"Speex is 16 kHz mono", {0xB2}, "Speex", 16000, 1, 0, true},
      {"A-law", {0x72}, "A-law", 8000, 1, 0, true},
      {"MP3 rate from its frame header", {0x2F, 0xFF, 0xFB, 0x94, 0x00}, "MP3", 48000, 2, 0, true},
      {"MP3 without a frame header keeps the flags", {0x2F, 0x00}, "MP3", 44100, 2, 0, true},
      {"AAC LC from its configuration", {0xAF, 0x00, 0x12, 0x10}, "AAC LC", 44100, 2, 0, true},
      {"HE-AAC with its output rate", {0xAF, 0x00, 0x2B, 0x11, 0x80}, "HE-AAC", 48000, 2, 0, true},
      {"AAC frames before the configuration", {0xAF, 0x01, 0x21}, "AAC", 44100, 2, 0, false},
      {"an unknown format", {0x9F}, "audio format 9", 44100, 2, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool configured = false;
    // configured is expected to stay false only where an AAC or H.264 stream's configuration has
    // not arrived, or an enhanced or VP6 stream has no sequence header or size.
    StreamInfo s = flv::audioTagStream(ByteReader(c.data.data(), c.data.size()), configured);
    EXPECT_EQ(s.kind, StreamKind::Audio);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.sampleRate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.bitDepth, c.bits);
    EXPECT_EQ(configured, c.configured);
  }
}

// MSB-first bits, for picture headers, and a byte of zeros after them.
Bytes bitsOf(const std::vector<std::pair<uint32_t, int>>& fields) {
  // Fields are (value, bit width) pairs, most significant bit first.
  Bytes out = packBits(fields);
  out.push_back(0);
  return out;
}

// A Sorenson H.263 picture header of the given size code and explicit size.
Bytes sorenson(uint32_t format, uint32_t width = 0, uint32_t height = 0) {
  // A 17-bit start code of 1, a 5-bit version, an 8-bit temporal reference, then a 3-bit size
  // code. Codes 0 and 1 are followed by an explicit width and height of 8 or 16 bits; the other
  // codes name fixed sizes, such as 2 for 352x288 and 6 for 160x120.
  std::vector<std::pair<uint32_t, int>> f = {{1, 17}, {0, 5}, {0, 8}, {format, 3}};
  if (format <= 1) {
    f.push_back({width, format == 0 ? 8 : 16});
    f.push_back({height, format == 0 ? 8 : 16});
  }
  // 0x12 is a key frame (1) of codec 2, Sorenson H.263.
  return ByteWriter().le(0x12, 1).add(bitsOf(f)).bytes;
}

// The first video tag of a fixture: an AVC sequence header.
Bytes firstVideoTag(const std::string& name) {
  Bytes file = readFile(mediaDir() + "/" + name);
  // Tags start at 13, after the 9-byte FLV header and the first PreviousTagSize. Each tag is an
  // 11-byte header (type, 24-bit size, …), its data, then a 4-byte PreviousTagSize. Type 9 is
  // video. The function returns empty when no video tag is found.
  for (size_t at = 13; at + 11 <= file.size();) {
    size_t size = size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
    if (file[at] == 9) return Bytes(file.begin() + at + 11, file.begin() + at + 11 + size);
    at += 11 + size + 4;
  }
  return {};
}

// In the VP6 key frame, 0x48 holds the crop, 4 and 8. The macroblock counts 8 and 10 give 160x128,
// and after the crop 156x120. Screen Video reads 12-bit sizes after a 4-bit block size: 0x1280
// gives 640 and 0x11E0 gives 480. A set top bit (0x90, 0x91) is the enhanced header, with a packet
// type and a FourCC.
TEST(FlvTagStreams, VideoCodecsAndSizes) {
  const struct {
    const char* name;
    Bytes data;
    const char* codec;
    uint32_t width, height;
    bool configured;
  } cases[] = {
      {"Sorenson Spark, 160x120 by its code", sorenson(6), "Sorenson Spark", 160, 120, true},
      {"Sorenson Spark, 352x288 by its code", sorenson(2), "Sorenson Spark", 352, 288, true},
      {"Sorenson Spark, 8-bit size", sorenson(0, 100, 50), "Sorenson Spark", 100, 50, true},
      {"Sorenson Spark, 16-bit size", sorenson(1, 1000, 600), "Sorenson Spark", 1000, 600, true},
      {"Sorenson Spark without a start code", {0x12, 0xFF, 0xFF, 0xFF, 0xFF}, "Sorenson Spark", 0, 0, true},
      {"VP6 key frame less its crop", {0x14, 0x48, 0x00, 0x06, 8, 10, 8, 10}, "VP6", 156, 120, true},
      {"VP6 simple profile after its offset", {0x14, 0x00, 0x00, 0x00, 0x12, 0x34, 15, 20, 15, 20}, "VP6", 320,
       240, true},
      {"VP6 inter frame has no size", {0x24, 0x00, 0x80, 0x00}, "VP6", 0, 0, false},
      {"VP6 alpha", {0x15, 0x00, 0x00, 0x00, 0x10, 0x00, 0x06, 2, 2, 2, 2}, "VP6 alpha", 32, 32, true},
      {"Screen Video", {0x13, 0x12, 0x80, 0x11, 0xE0}, "Screen Video", 640, 480, true},
      {"H.264 sequence header", firstVideoTag("flv-h264-aac.flv"), "H.264", 160, 120, true},
      {"H.264 frames before the sequence header", {0x17, 0x01, 0, 0, 0, 0, 0, 0, 1}, "H.264", 0, 0, false},
      {"enhanced AV1", {0x90, 'a', 'v', '0', '1'}, "AV1", 0, 0, true},
      {"enhanced HEVC frames", {0x91, 'h', 'v', 'c', '1', 0, 0, 0}, "HEVC", 0, 0, false},
      {"an unknown codec", {0x19}, "video codec 9", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool configured = false;
    StreamInfo s = flv::videoTagStream(ByteReader(c.data.data(), c.data.size()), configured);
    EXPECT_EQ(s.kind, StreamKind::Video);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(configured, c.configured);
  }
}

Bytes tag(uint8_t type, uint32_t ms, const Bytes& data) {
  ByteWriter w;
  // The timestamp is split into 24 low bits and an upper byte. For example, 20,000,000 ms
  // (0x1312D00) is written as 0x312D00 followed by 0x01. A zero stream id and the PreviousTagSize
  // of 11 + data size follow.
  w.le(type, 1).be(data.size(), 3).be(ms & 0xFFFFFF, 3).le(ms >> 24, 1).be(0, 3).add(data);
  return w.be(11 + data.size(), 4).bytes;
}

struct Layout {
  const char* name;
  // want is the expected duration in seconds; -1 is what is expected when no duration can be
  // found.
  double metadataDuration;          // negative: onMetaData has none
  std::vector<uint32_t> lastTimes;  // timestamps of the tags at the end, in order
  bool brokenLastSize;              // the final PreviousTagSize leads nowhere
  double want;
  const char* leftOut = "";         // the note when the search stopped short
};

class FlvLayout : public ::testing::TestWithParam<Layout> {};

// Three gigabytes of tags: the head gives the streams, the end the length.
TEST_P(FlvLayout, DurationFromTheEndOfAHugeFile) {
  const Layout& c = GetParam();
  std::vector<std::pair<std::string, Bytes>> meta = {{"width", amfNumber(160)}, {"title", amfString("Huge")},
                                                     {"encoder", amfString("Lavf")}};
  // The duration is appended last, only when the case gives one.
  if (c.metadataDuration >= 0) meta.push_back({"duration", amfNumber(c.metadataDuration)});
  ByteWriter front;
  // Signature, version 1, flags 5 (audio and video), a 9-byte header, then a zero first
  // PreviousTagSize.
  front.text("FLV").le(1, 1).le(5, 1).be(9, 4).be(0, 4);
  front.add(tag(18, 0, ByteWriter().add(amfString("onMetaData")).add(amfMap(meta)).bytes));
  // 0x2E is MP3, 44 kHz, 16 bits, mono. The frame header's 0x90 selects rate index 0, which is
  // 44100 Hz in MPEG-1.
  front.add(tag(8, 0, {0x2E, 0xFF, 0xFB, 0x90, 0xC4}));
  // Sixteen key frames 40 ms apart, from which a rate of 25 fps is expected.
  for (uint32_t i = 0; i < 16; ++i) front.add(tag(9, 40 * i, sorenson(6)));
  ByteWriter back;
  // A zero timestamp models a tag without one; the search is expected to step back past such tags.
  for (uint32_t ms : c.lastTimes) back.add(tag(8, ms, {0x2E, 0xFF, 0xFB, 0x90, 0xC4, 0, 0, 0}));
  // Flips bit 6 of the low byte of the final PreviousTagSize, so 19 becomes 83 and points 64 bytes
  // too far back.
  if (c.brokenLastSize) back.bytes.back() ^= 0x40;
  const uint64_t size = 3 * kGiB;
  // Only the head and the tail are stored; the 3 GiB between them is never written.
  PieceFile file({{0, front.bytes}, {size - back.size(), back.bytes}}, size);
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_LE(file.total(), 64 * 1024u);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "FLV");
  EXPECT_NEAR(info.duration, c.want, 1e-9);
  EXPECT_FALSE(info.truncated);
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, "MP3");
  EXPECT_EQ(info.streams[0].sampleRate, 44100u);
  EXPECT_EQ(info.streams[1].codec, "Sorenson Spark");
  EXPECT_EQ(info.streams[1].width, 160u);
  EXPECT_DOUBLE_EQ(info.streams[1].frameRate, 25.0);
  const std::vector<std::pair<std::string, std::string>> tags = {{"title", "Huge"}};
  EXPECT_EQ(info.tags, tags);
  // leftOut holds the case's note, or is empty when the case gives none.
  EXPECT_EQ(info.leftOut, *c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
}

// onMetaData strings: free names kept as they are, the tools' names left out.
TEST(FlvMetadata, StringsAsTagsTechnicalNamesLeftOut) {
  std::vector<std::pair<std::string, Bytes>> meta = {
      {"title", amfString("Clip")},          {"metadatacreator", amfString("Tool 1.0")},
      {"creationdate", amfString("Mon")},    {"videodevice", amfString("Cam")},
      {"album_artist", amfString("Various")}, {"encoder", amfString("Lavf")},
      {"author", amfString("Someone")},      {"width", amfNumber(160)}};
  ByteWriter w;
  // Flags 1: video only.
  w.text("FLV").le(1, 1).le(1, 1).be(9, 4).be(0, 4);
  w.add(tag(18, 0, ByteWriter().add(amfString("onMetaData")).add(amfMap(meta)).bytes));
  w.add(tag(9, 0, sorenson(6)));
  PieceFile file({{0, w.bytes}}, w.size());
  MediaInfo info = analyzeMedia(file, 0);
  // Only these three strings are kept, in their metadata order. The numeric width and the other
  // strings are not tags.
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"title", "Clip"}, {"album_artist", "Various"}, {"author", "Someone"}};
  EXPECT_EQ(info.tags, tags);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlvLayout,
    ::testing::Values(Layout{"threeHoursFromTheLastTag", -1, {10'799'960, 10'800'000}, false, 10800},
                      Layout{"timestampBeyond24Bits", -1, {20'000'000}, false, 20000},
                      Layout{"lastTagsWithoutTimestampsSteppedOver", -1, {7'200'000, 0, 0}, false, 7200},
                      Layout{"onMetaDataDurationWins", 1234.5, {10'800'000}, false, 1234.5},
                      Layout{"previousTagSizeLeadingNowhere", -1, {10'800'000}, true, -1},
                      Layout{"moreTagsWithoutTimestampsThanSteppedBack", -1,
                             {7'200'000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, -1,
                             "tag time stamps further back than 32 reads from the end"}),
    [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qrn::test
