// MXF pieces and layouts: BER lengths, essence coding labels, descriptor
// figures, and files of gigabytes whose header partition is open and
// incomplete, with the full metadata in a footer found through the header's
// footer offset or the random index pack at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "MediaFiles.h"
#include "PieceFile.h"
#include "core/Analyze.h"
#include "core/formats/mxf/Content.h"
#include "core/formats/mxf/HeaderMetadata.h"
#include "core/formats/mxf/Klv.h"
#include "core/formats/mxf/Labels.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;
// It places the footer at 4 GiB, an offset too large for 32 bits.
constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

// In the cases, a first byte below 0x80 is the length itself. 0x8N is followed by N big-endian
// bytes, with N from 1 to 8, so 0x83 00 01 00 gives 256. The cases reject 0x80 with no bytes, nine
// length bytes, a length cut short, and empty input.
TEST(MxfKlv, BerLengths) {
  const struct {
    Bytes bytes;
    bool ok;
    uint64_t value;
  } cases[] = {
      {{0x05}, true, 5},
      {{0x7F}, true, 127},
      {{0x81, 0xFF}, true, 255},
      {{0x83, 0x00, 0x01, 0x00}, true, 256},
      {{0x88, 0x01, 0, 0, 0, 0, 0, 0, 0}, true, 1ull << 56},
      {{0x80}, false, 0},
      {{0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, 0},
      {{0x82, 0x01}, false, 0},
      {{}, false, 0},
  };
  for (const auto& c : cases) {
    // The trace shows the first byte, or −1 for the empty case.
    SCOPED_TRACE(c.bytes.empty() ? -1 : c.bytes[0]);
    ByteReader r(c.bytes.data(), c.bytes.size());
    uint64_t v = 0;
    EXPECT_EQ(mxf::readBerLength(r, v), c.ok);
    if (c.ok) EXPECT_EQ(v, c.value);
  }
}

// Builds a 16-byte UL from the eight-byte SMPTE prefix, with the given version byte last, followed
// by the tail. At most eight tail bytes are copied; a shorter tail leaves the rest as the Ul's
// default.
mxf::Ul label(std::vector<uint8_t> tail, uint8_t version = 0x01) {
  mxf::Ul ul;
  const uint8_t head[8] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, version};
  std::memcpy(ul.bytes, head, 8);
  std::memcpy(ul.bytes + 8, tail.data(), std::min<size_t>(8, tail.size()));
  return ul;
}

// The cases give the version byte as 0x01, 0x03, 0x07, 0x0A or 0x0D, and expect the same names
// either way. An unknown coding, or a Ul without the SMPTE prefix, gives an empty name. The
// picture flag decides which lookup is asked.
TEST(MxfLabels, EssenceCodingNames) {
  const struct {
    const char* name;
    mxf::Ul ul;
    bool picture;
    const char* want;
  } cases[] = {
      {"MPEG-2 MP@ML", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x01, 0x11, 0x00}, 0x03), true, "MPEG-2 Video"},
      {"MPEG-2 422P (D-10)", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x01}), true, "MPEG-2 Video"},
      {"MPEG-2 422P@HL", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x04, 0x03, 0x00}), true, "MPEG-2 Video"},
      {"MPEG-1", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x10, 0x00, 0x00}), true, "MPEG-1 Video"},
      {"MPEG-4 Visual", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x20, 0x10, 0x03}), true, "MPEG-4 Visual"},
      {"AVC High 10 Intra", label({0x04, 0x01, 0x02, 0x02, 0x01, 0x32, 0x20, 0x01}, 0x0A), true, "H.264"},
      {"DV 625/50", label({0x04, 0x01, 0x02, 0x02, 0x02, 0x01, 0x02, 0x00}), true, "DV"},
      {"JPEG 2000", label({0x04, 0x01, 0x02, 0x02, 0x03, 0x01, 0x01, 0x00}, 0x07), true, "JPEG 2000"},
      {"ProRes", label({0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x05, 0x00}, 0x0D), true, "ProRes"},
      {"VC-3", label({0x04, 0x01, 0x02, 0x02, 0x71, 0x13, 0x00, 0x00}, 0x0A), true, "VC-3"},
      {"uncompressed", label({0x04, 0x01, 0x02, 0x01, 0x7F, 0x00, 0x00, 0x00}), true, "Uncompressed"},
      {"an unknown compressed picture", label({0x04, 0x01, 0x02, 0x02, 0x04, 0x00, 0x00, 0x00}), true, ""},
      {"PCM", label({0x04, 0x02, 0x02, 0x01, 0x7F, 0x00, 0x00, 0x00}), false, "PCM"},
      {"A-law", label({0x04, 0x02, 0x02, 0x02, 0x03, 0x01, 0x01, 0x00}), false, "A-law"},
      {"AC-3", label({0x04, 0x02, 0x02, 0x02, 0x03, 0x02, 0x01, 0x00}), false, "AC-3"},
      {"Dolby E", label({0x04, 0x02, 0x02, 0x02, 0x03, 0x02, 0x1C, 0x00}), false, "Dolby E"},
      {"an unknown sound coding", label({0x04, 0x02, 0x02, 0x02, 0x03, 0x02, 0x05, 0x00}), false, ""},
      {"a label of no SMPTE prefix", mxf::Ul(), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.picture ? mxf::pictureCodingName(c.ul) : mxf::soundCodingName(c.ul), c.want);
  }
}

// A local set's items: tag, 2-byte length, value.
struct Item {
  uint16_t tag;
  Bytes value;
};

// A rational is written as its numerator and then its denominator, each a four-byte big-endian
// value, eight bytes in all.
Bytes be32(uint32_t v) { return ByteWriter().be(v, 4).bytes; }
Bytes rational(uint32_t num, uint32_t den) { return ByteWriter().be(num, 4).be(den, 4).bytes; }
Bytes ulBytes(const mxf::Ul& ul) { return Bytes(ul.bytes, ul.bytes + 16); }

// A local-set key whose byte 14 is the set type. These tests pass 0x28 for picture descriptors and
// 0x48 for sound descriptors.
mxf::Ul setKey(uint8_t type) {
  mxf::Ul key;
  const uint8_t b[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, type, 0};
  std::memcpy(key.bytes, b, 16);
  return key;
}

// Writes each item as a two-byte tag, a two-byte length and the value, decodes them as one set
// under the key for the given type, and turns the set into a stream of the given kind.
StreamInfo descriptor(uint8_t type, StreamKind kind, const std::vector<Item>& items) {
  ByteWriter w;
  for (const auto& i : items) w.be(i.tag, 2).be(i.value.size(), 2).add(i.value);
  mxf::MetadataSet set;
  // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
  // void. A failed decode is reported and the test goes on with whatever set resulted.
  EXPECT_TRUE(mxf::decodeSet(setKey(type), ByteReader(w.bytes.data(), w.size()), set));
  return mxf::descriptorStream(set, kind);
}

// In the first case, a display size of 160×120 wins over the stored 160×128. In the second, the
// sampled 1920×1080 wins over the stored 1088 lines, and an aspect ratio of 32/18 is reduced to
// 16/9. In the third, a one-byte layout item of 1 doubles the 288 stored lines to 576. The fourth
// case has no coding label, so the container label supplies "JPEG 2000". An unknown coding label
// is printed as "UL" and its last eight bytes in dotted hex. A width of 0x7FFFFFFF drops both
// sizes to zero.
TEST(MxfDescriptors, PictureFigures) {
  const mxf::Ul mpeg2 = label({0x04, 0x01, 0x02, 0x02, 0x01, 0x01, 0x11, 0x00});
  const struct {
    const char* name;
    std::vector<Item> items;
    uint32_t width, height;
    double fps;
    uint32_t darNum, darDen;
    const char* codec;
  } cases[] = {
      {"display size wins over the stored one",
       {{0x3203, be32(160)}, {0x3202, be32(128)}, {0x3209, be32(160)}, {0x3208, be32(120)},
        {0x3001, rational(25, 1)}, {0x320E, rational(4, 3)}, {0x3201, ulBytes(mpeg2)}},
       160, 120, 25, 4, 3, "MPEG-2 Video"},
      {"sampled size without a display size",
       {{0x3203, be32(1920)}, {0x3202, be32(1088)}, {0x3205, be32(1920)}, {0x3204, be32(1080)},
        {0x3001, rational(30000, 1001)}, {0x320E, rational(32, 18)}, {0x3201, ulBytes(mpeg2)}},
       1920, 1080, 30000.0 / 1001, 16, 9, "MPEG-2 Video"},
      {"separate fields count one field",
       {{0x3203, be32(720)}, {0x3202, be32(288)}, {0x320C, {1}}, {0x3001, rational(25, 1)},
        {0x3201, ulBytes(label({0x04, 0x01, 0x02, 0x02, 0x02, 0x01, 0x02, 0x00}))}},
       720, 576, 25, 0, 0, "DV"},
      {"the container names the codec when the coding does not",
       {{0x3203, be32(64)}, {0x3202, be32(48)},
        {0x3004, ulBytes(label({0x0D, 0x01, 0x03, 0x01, 0x02, 0x0C, 0x01, 0x00}))}},
       64, 48, 0, 0, 0, "JPEG 2000"},
      {"an unknown coding is shown as its label",
       {{0x3201, ulBytes(label({0x04, 0x01, 0x02, 0x02, 0x04, 0x01, 0x00, 0x00}))}}, 0, 0, 0, 0, 0,
       "UL 04.01.02.02.04.01.00.00"},
      {"sizes beyond reason are dropped", {{0x3203, be32(0x7FFFFFFF)}, {0x3202, be32(100)}}, 0, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every picture case is decoded as a type-0x28 video descriptor.
    StreamInfo s = descriptor(0x28, StreamKind::Video, c.items);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_NEAR(s.frameRate, c.fps, 1e-9);
    EXPECT_EQ(s.darNum, c.darNum);
    EXPECT_EQ(s.darDen, c.darDen);
    EXPECT_EQ(s.codec, c.codec);
  }
}

// Without a compression label the codec is PCM. A missing sampling rate falls back to the
// essence's rate item. A-law reports a depth of 0 even though 8 bits are given. A channel count of
// 100000 is dropped to 0 while the rate is kept.
TEST(MxfDescriptors, SoundFigures) {
  const struct {
    const char* name;
    std::vector<Item> items;
    uint32_t rate, channels, bits;
    const char* codec;
  } cases[] = {
      {"PCM when no compression is named",
       {{0x3D03, rational(48000, 1)}, {0x3D07, be32(2)}, {0x3D01, be32(24)}}, 48000, 2, 24, "PCM"},
      {"the essence's rate when the sampling rate is missing",
       {{0x3001, rational(44100, 1)}, {0x3D07, be32(1)}, {0x3D01, be32(16)}}, 44100, 1, 16, "PCM"},
      {"A-law has no sample depth",
       {{0x3D03, rational(8000, 1)}, {0x3D07, be32(1)}, {0x3D01, be32(8)},
        {0x3D06, ulBytes(label({0x04, 0x02, 0x02, 0x02, 0x03, 0x01, 0x01, 0x00}))}},
       8000, 1, 0, "A-law"},
      {"channel counts beyond reason are dropped", {{0x3D03, rational(48000, 1)}, {0x3D07, be32(100000)}}, 48000, 0,
       0, "PCM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamInfo s = descriptor(0x48, StreamKind::Audio, c.items);
    EXPECT_EQ(s.sampleRate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.bitDepth, c.bits);
    EXPECT_EQ(s.codec, c.codec);
  }
}

// Sets linked by hand: material package, track, sequence, source clip,
// file package and descriptor.
mxf::Ul uid(uint8_t n) {
  mxf::Ul u;
  u.bytes[15] = n;
  return u;
}

// Builds six sets linked by id. The material package names track 2, track 2 names sequence 3,
// sequence 3 holds clip 4, the source package names descriptor 6, and the descriptor has linked
// track id 2. trackUnits is the sequence's duration and essenceUnits the descriptor's container
// duration, both at 25 units per second; −1 stands for an unknown length.
std::vector<mxf::MetadataSet> linkedSets(const mxf::Ul& dataDefinition, int64_t trackUnits, int64_t essenceUnits) {
  std::vector<mxf::MetadataSet> sets(6);
  mxf::MetadataSet &material = sets[0], &track = sets[1], &sequence = sets[2], &clip = sets[3],
                   &package = sets[4], &sound = sets[5];
  material.type = mxf::SetType::MaterialPackage;
  material.tracks = {uid(2)};
  track.type = mxf::SetType::Track;
  track.instance = uid(2);
  track.editRate = {25, 1};
  track.sequence = uid(3);
  sequence.type = mxf::SetType::Sequence;
  sequence.instance = uid(3);
  sequence.dataDefinition = dataDefinition;
  sequence.duration = trackUnits;
  sequence.components = {uid(4)};
  clip.type = mxf::SetType::SourceClip;
  clip.instance = uid(4);
  // The clip reaches its package through byte 31 of the package id, set to 7 on both sides, and
  // not through the package's instance id 5.
  clip.sourcePackage.bytes[31] = 7;
  clip.sourceTrackId = 2;
  package.type = mxf::SetType::SourcePackage;
  package.instance = uid(5);
  package.packageUid.bytes[31] = 7;
  package.descriptor = uid(6);
  sound.type = mxf::SetType::SoundDescriptor;
  sound.instance = uid(6);
  sound.linkedTrackId = 2;
  sound.sampleRate = {25, 1};
  sound.containerDuration = essenceUnits;
  sound.audioSamplingRate = {48000, 1};
  sound.channels = 2;
  return sets;
}

// Durations are units divided by 25: 100 gives 4.0 s, 50 gives 2.0 s and 75 gives 3.0 s. The
// sequence's length wins over the essence's. A data definition that is not recognised takes its
// kind from the descriptor. Without a material package, or when the only track is timecode, the
// descriptors alone give the stream and their 50 or 75 units.
TEST(MxfContent, TracksLeadToTheirDescriptors) {
  const mxf::Ul soundTrack = label({0x01, 0x03, 0x02, 0x02, 0x02, 0x00, 0x00, 0x00});
  // A Ul whose first byte is 0x80 and whose rest is the default. It lacks the SMPTE prefix and so
  // stands for a data definition the reader does not know.
  const mxf::Ul avidSound = [] {
    mxf::Ul u;
    u.bytes[0] = 0x80;
    return u;
  }();
  const struct {
    const char* name;
    std::vector<mxf::MetadataSet> sets;
    size_t streams;
    double duration;
  } cases[] = {
      {"the track's sequence gives the length", linkedSets(soundTrack, 100, 50), 1, 4.0},
      {"the essence's length when the track has none", linkedSets(soundTrack, -1, 50), 1, 2.0},
      {"neither gives a length", linkedSets(soundTrack, -1, -1), 1, -1},
      {"a data definition we do not know: the descriptor's kind", linkedSets(avidSound, 100, 50), 1, 4.0},
      {"no material package: the descriptors themselves",
       [&] {
         auto sets = linkedSets(soundTrack, 100, 75);
         // Removes the material package, which is sets[0], leaving only the track chain and the
         // descriptor.
         sets.erase(sets.begin());
         return sets;
       }(),
       1, 3.0},
      {"a timecode track gives no stream; the descriptors stand in",
       linkedSets(label({0x01, 0x03, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00}), 100, 50), 1, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mxf::Content content = mxf::describeContent(c.sets);
    ASSERT_EQ(content.streams.size(), c.streams);
    // In every case, the one stream is the sound descriptor's: audio, 48 kHz, two channels.
    EXPECT_EQ(content.streams[0].kind, StreamKind::Audio);
    EXPECT_EQ(content.streams[0].sampleRate, 48000u);
    EXPECT_EQ(content.streams[0].channels, 2u);
    EXPECT_NEAR(content.duration, c.duration, 1e-9);
  }
}

// A material package with more tracks than are followed says so; the
// tracks within the bound still give their streams.
TEST(MxfContent, TracksBeyondTheBoundAreNamed) {
  const mxf::Ul soundTrack = label({0x01, 0x03, 0x02, 0x02, 0x02, 0x00, 0x00, 0x00});
  // Runs once at the bound and once just over it.
  for (size_t tracks : {mxf::kMaxContentTracks, mxf::kMaxContentTracks + 1}) {
    SCOPED_TRACE(tracks);
    auto sets = linkedSets(soundTrack, 100, 50);
    // The extra references lead to the same track set.
    sets[0].tracks.resize(tracks, sets[0].tracks[0]);
    mxf::Content content = mxf::describeContent(sets);
    // Only the run with one track too many should flag tracks as left out, and the tracks up to
    // the bound still give a stream.
    EXPECT_EQ(content.tracksLeftOut, tracks > mxf::kMaxContentTracks);
    EXPECT_FALSE(content.streams.empty());
  }
}

// A run-in (bytes before the header partition, up to 65535 of them) is
// stepped over, however far past the probe window it reaches.
TEST(MxfRunIn, UpToItsLongestLength) {
  // The fixture is 0.4 s long with two streams. The cases prepend up to 65535 'R' bytes, all of
  // which must still be found, while 65536 bytes stop it being MXF.
  const Bytes mxf = readFile(mediaDir() + "/mxf-mpeg2-pcm.mxf");
  ASSERT_FALSE(mxf.empty());
  const struct {
    size_t runIn;
    bool recognised;
  } cases[] = {{0, true}, {3000, true}, {10240, true}, {65535, true}, {65536, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runIn);
    Bytes file(c.runIn, 'R');
    file.insert(file.end(), mxf.begin(), mxf.end());
    MemoryFile f(file);
    MediaInfo info = analyzeMedia(f, 0);
    EXPECT_EQ(info.container == "MXF", c.recognised);
    if (!c.recognised) continue;
    EXPECT_NEAR(info.duration, 0.4, 1e-9);
    EXPECT_EQ(info.streams.size(), 2u);
    EXPECT_FALSE(info.truncated);
  }
}

// The fixture's header partition pack and header metadata, rearranged.
struct Pieces {
  Bytes packKey, packValue;  // the header partition pack
  Bytes metadata;            // primer pack, sets and fill: the header byte count
};

// Reads a BER length at `at` and advances `at` past it. The short form returns the byte itself;
// the long form reads (first & 0x7F) big-endian bytes, so 0x82 01 00 gives 256.
uint64_t berAt(const Bytes& b, size_t& at) {
  uint8_t first = b[at++];
  if (first < 0x80) return first;
  uint64_t v = 0;
  for (int i = 0; i < (first & 0x7F); ++i) v = v << 8 | b[at++];
  return v;
}

// Reads eight bytes at `at` as a big-endian value, without moving `at`.
uint64_t be64At(const Bytes& b, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = v << 8 | b[at + i];
  return v;
}

// Splits the fixture file. The first 16 bytes are the partition pack's key; its BER length and
// value follow. Bytes 32 to 39 of the value hold the header byte count. The metadata is taken to
// start right after exactly one fill item that follows the pack, and runs for that byte count.
Pieces fixturePieces() {
  Bytes file = readFile(mediaDir() + "/mxf-mpeg2-pcm.mxf");
  Pieces p;
  size_t at = 16;
  uint64_t length = berAt(file, at);
  p.packKey.assign(file.begin(), file.begin() + 16);
  p.packValue.assign(file.begin() + at, file.begin() + at + length);
  uint64_t headerBytes = be64At(p.packValue, 32);
  // Fill follows the pack; the primer pack starts the metadata.
  at += length;
  // The fill item's length starts after its 16-byte key.
  size_t fill = at + 16;
  uint64_t fillLength = berAt(file, fill);
  at = fill + fillLength;
  p.metadata.assign(file.begin() + at, file.begin() + at + headerBytes);
  return p;
}

// Every duration in the sets made unknown, as an open header has them.
Bytes withoutDurations(Bytes m) {
  // Walks the KLV items, each a 16-byte key, a BER length and a value. Only keys with 0x02 0x53 at
  // bytes 4 and 5 are local sets, the same bytes that setKey uses. Inside a set it steps over
  // items of a two-byte tag, a two-byte length and a value.
  for (size_t at = 0; at + 17 <= m.size();) {
    bool set = m[at + 4] == 0x02 && m[at + 5] == 0x53;
    size_t value = at + 16;
    uint64_t length = berAt(m, value);
    for (size_t i = value; set && i + 4 <= value + length;) {
      uint16_t tag = uint16_t(m[i] << 8 | m[i + 1]), n = uint16_t(m[i + 2] << 8 | m[i + 3]);
      // An eight-byte value under tag 0x0202 becomes all 0xFF, which is −1 as a signed 64-bit
      // value.
      if (tag == 0x0202 && n == 8) std::fill(m.begin() + i + 4, m.begin() + i + 12, 0xFF);
      i += 4 + n;
    }
    // Other KLVs, such as the primer pack and fill, are stepped over whole by their length.
    at = value + length;
  }
  return m;
}

// Copies the fixture pack and rewrites key byte 13 (the tests pass 0x02 for the header and 0x04
// for the footer) and byte 14 (status). It then rewrites three big-endian 64-bit fields of the
// value: this partition's offset at 8, the footer's offset at 24 and the header byte count at 32.
Bytes partitionPack(const Pieces& p, uint8_t kind, uint8_t status, uint64_t self, uint64_t footer,
                    uint64_t headerBytes) {
  Bytes key = p.packKey, value = p.packValue;
  key[13] = kind;
  key[14] = status;
  auto put = [&value](size_t at, uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) value[at + i] = static_cast<uint8_t>(v);
  };
  put(8, self);
  put(24, footer);
  put(32, headerBytes);
  // The length is always written in the four-byte long form, 0x83 followed by three bytes.
  return ByteWriter().add(key).le(0x83, 1).be(value.size(), 3).add(value).bytes;
}

// Each entry is a four-byte 1 and an eight-byte partition offset.
Bytes randomIndex(const std::vector<uint64_t>& offsets) {
  ByteWriter entries;
  for (uint64_t o : offsets) entries.be(1, 4).be(o, 8);
  const uint8_t key[16] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                           0x0D, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};
  ByteWriter w;
  // The length counts the entries plus the four-byte trailing length.
  w.add(key, 16).le(0x83, 1).be(entries.size() + 4, 3).add(entries.bytes);
  // The trailing length is the size of the whole pack, including itself. A reader at the end of
  // the file can step back that far to the pack's key; with two entries that is 16 + 4 + 24 + 4 =
  // 48 bytes.
  return w.be(w.size() + 4, 4).bytes;
}

struct Layout {
  const char* name;
  uint8_t headerStatus;        // 1 open incomplete, 4 closed complete
  bool headerGivesFooter;      // the header's FooterPartition points at the footer
  // When false, the footer's header byte count is 0 and no metadata follows it.
  bool footerHasMetadata;
  // A random index pack after the footer lists the offsets 0 and 4 GiB.
  bool randomIndexPack;
  bool footerPastTheEnd;       // the header points past the end of the file
  double duration;             // negative: unknown
  // Expected when the header's footer offset lies beyond the file.
  bool truncated;
};

class MxfLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(MxfLayout, MetadataFromTheRightPartition) {
  const Layout& c = GetParam();
  Pieces p = fixturePieces();
  ASSERT_FALSE(p.metadata.empty());
  Bytes open = withoutDurations(p.metadata);
  // A complete header keeps the durations; the footer then has none, to
  // show which partition the answer came from.
  bool headerComplete = c.headerStatus == 4;
  const Bytes& headerMetadata = headerComplete ? p.metadata : open;
  const Bytes& footerMetadata = headerComplete ? open : p.metadata;
  const uint64_t footerAt = 4 * kGiB;
  // A field of 0 leaves the footer to be found only by the random index pack. A field of 6 GiB
  // points past a file of about 4 GiB.
  uint64_t footerField = c.footerPastTheEnd ? 6 * kGiB : c.headerGivesFooter ? footerAt : 0;
  Bytes head = ByteWriter().add(partitionPack(p, 0x02, c.headerStatus, 0, footerField, headerMetadata.size()))
                   .add(headerMetadata).bytes;
  ByteWriter foot;
  foot.add(partitionPack(p, 0x04, 4, footerAt, footerAt, c.footerHasMetadata ? footerMetadata.size() : 0));
  if (c.footerHasMetadata) foot.add(footerMetadata);
  if (c.randomIndexPack) foot.add(randomIndex({0, footerAt}));
  // Only the two pieces exist, at 0 and at 4 GiB. The file's size ends with the footer, so the
  // random index pack's trailing length is the file's last four bytes.
  PieceFile file({{0, head}, {footerAt, foot.bytes}}, footerAt + foot.size());
  MediaInfo info = analyzeMedia(file, 0);
  // Reading at most 128 KiB of the 4 GiB file shows that the reader seeks to the footer rather
  // than scanning for it.
  EXPECT_LE(file.total(), 128 * 1024u);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "MXF");
  if (c.duration < 0) EXPECT_LT(info.duration, 0);
  else EXPECT_NEAR(info.duration, c.duration, 1e-9);
  EXPECT_EQ(info.truncated, c.truncated);
  // Both streams are expected in every layout, since the durationless metadata still holds its
  // descriptors. Only the duration shows which partition was used.
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, "MPEG-2 Video");
  EXPECT_EQ(info.streams[0].width, 160u);
  EXPECT_EQ(info.streams[0].height, 120u);
  EXPECT_DOUBLE_EQ(info.streams[0].frameRate, 25.0);
  EXPECT_EQ(info.streams[1].codec, "PCM");
  EXPECT_EQ(info.streams[1].sampleRate, 48000u);
}

// Each instance is named after Layout::name, so a failure names its layout.
INSTANTIATE_TEST_SUITE_P(
    Partitions, MxfLayout,
    ::testing::Values(Layout{"closedCompleteHeaderIsEnough", 4, true, true, true, false, 0.4, false},
                      Layout{"openHeaderFooterFromTheRandomIndex", 1, false, true, true, false, 0.4, false},
                      Layout{"openHeaderFooterFromItsOffset", 1, true, true, false, false, 0.4, false},
                      Layout{"openHeaderFooterWithoutMetadata", 1, true, false, true, false, -1, false},
                      Layout{"footerOffsetPastTheEnd", 1, false, false, false, true, -1, true}),
    [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qrn::test
