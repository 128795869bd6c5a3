// The one AudioSpecificConfig decoder that FLV, MP4, Matroska and RIFF share.
#include <gtest/gtest.h>

#include <cstring>

#include "TestBytes.h"
#include "core/formats/codec/AacConfig.h"
#include "core/formats/flv/TagStreams.h"
#include "core/formats/matroska/TrackEntry.h"
#include "core/formats/mp4/Box.h"
#include "core/formats/mp4/SampleEntry.h"
#include "core/formats/riff/WaveFormat.h"

namespace qrn::test {
namespace {

// GASpecificConfig with no flags set.
const BitFields kGa = {{0, 1}, {0, 1}, {0, 1}};

// Each case is a list of (value, bit width) fields packed by packBits, with kGa as the three
// one-bit GASpecificConfig fields. In the first case, object type 2 is AAC LC, rate index 4 is
// 44100 and channel configuration 2 is stereo. Object type 31 escapes to 32 plus the next 6 bits,
// so 7 gives 39, which is ELD.
TEST(AacConfig, Cases) {
  // rate is the output rate and coreRate the core coder's rate. With explicit SBR, object type 5
  // with index 6 (24000) is the core, then index 3 (48000) is the output, then object type 2
  // follows, giving 48000 and 24000. With PS (type 29), channel configuration 1 still reports 2
  // channels.
  const struct {
    const char* name;
    BitFields bits;
    bool ok;
    const char* codec;
    uint32_t rate, coreRate, channels;
  } cases[] = {
      {"AAC LC, 44.1 kHz stereo", joinBits({{{2, 5}, {4, 4}, {2, 4}}, kGa}), true, "AAC LC", 44100, 44100, 2},
      {"7.1 is eight channels", joinBits({{{2, 5}, {3, 4}, {7, 4}}, kGa}), true, "AAC LC", 48000, 48000, 8},
      {"object type escape: 32 + 7 is ELD", {{31, 5}, {7, 6}, {3, 4}, {1, 4}, {0, 8}}, true, "AAC ELD", 48000,
       48000, 1},
      {"rate escape: 24 bits of rate", joinBits({{{2, 5}, {15, 4}, {37800, 24}, {2, 4}}, kGa}), true, "AAC LC", 37800,
       37800, 2},
      {"explicit SBR gives the output rate", joinBits({{{5, 5}, {6, 4}, {2, 4}, {3, 4}, {2, 5}}, kGa}), true, "HE-AAC",
       48000, 24000, 2},
      {"explicit PS makes mono stereo", joinBits({{{29, 5}, {6, 4}, {1, 4}, {3, 4}, {2, 5}}, kGa}), true, "HE-AACv2",
       48000, 24000, 2},
      {"explicit SBR with an escaped output rate",
       joinBits({{{5, 5}, {8, 4}, {2, 4}, {15, 4}, {32000, 24}, {2, 5}}, kGa}), true, "HE-AAC", 32000, 16000, 2},
      {"sync extension signals SBR", joinBits({{{2, 5}, {6, 4}, {2, 4}}, kGa, {{0x2B7, 11}, {5, 5}, {1, 1}, {3, 4}}}),
       true, "HE-AAC", 48000, 24000, 2},
      {"sync extension signals SBR and PS",
       joinBits({{{2, 5}, {7, 4}, {1, 4}}, kGa, {{0x2B7, 11}, {5, 5}, {1, 1}, {4, 4}, {0x548, 11}, {1, 1}}}), true,
       "HE-AACv2", 44100, 22050, 2},
      {"sync extension saying no SBR", joinBits({{{2, 5}, {6, 4}, {2, 4}}, kGa, {{0x2B7, 11}, {5, 5}, {0, 1}, {0, 3}}}),
       true, "AAC LC", 24000, 24000, 2},
      {"error-resilient LC: the protection config before the sync extension",
       joinBits({{{17, 5}, {6, 4}, {2, 4}}, kGa, {{0, 2}, {0x2B7, 11}, {5, 5}, {1, 1}, {3, 4}}}), true, "HE-AAC", 48000,
       24000, 2},
      {"error protection data: no sync extension looked for",
       joinBits({{{17, 5}, {6, 4}, {2, 4}}, kGa, {{2, 2}, {0x2B7, 11}, {5, 5}, {1, 1}, {3, 4}}}), true, "AAC", 24000,
       24000, 2},
      {"zero padding after the config is no extension", joinBits({{{2, 5}, {4, 4}, {2, 4}}, kGa, {{0, 16}}}), true,
       "AAC LC", 44100, 44100, 2},
      // Front: one single, one pair; back: one pair; one LFE; a byte
      // alignment and a comment of one byte.
      {"program config element: 5.1",
       joinBits({{{2, 5}, {3, 4}, {0, 4}},
             kGa,
             {{0, 4}, {1, 2}, {3, 4}, {2, 4}, {0, 4}, {1, 4}, {1, 2}, {0, 3}, {0, 4}, {0, 1}, {0, 1}, {0, 1}},
             {{0, 1}, {0, 4}, {1, 1}, {1, 4}, {1, 1}, {2, 4}, {0, 4}},
             {{0, 3}, {1, 8}, {'x', 8}}}),
       true, "AAC LC", 48000, 48000, 6},
      {"program config element cut short", joinBits({{{2, 5}, {3, 4}, {0, 4}}, kGa, {{0, 4}, {1, 2}, {3, 4}}}), true,
       "AAC LC", 48000, 48000, 0},
      {"the first byte only", {{2, 5}, {4, 3}}, false, "", 0, 0, 0},
      {"nothing", {}, false, "", 0, 0, 0},
      {"reserved rate index 13", joinBits({{{2, 5}, {13, 4}, {2, 4}}, kGa}), false, "", 0, 0, 0},
      {"reserved output rate index 14", joinBits({{{5, 5}, {6, 4}, {2, 4}, {14, 4}, {2, 5}}, kGa}), false, "", 0, 0, 0},
      {"object type 0 is no audio", joinBits({{{0, 5}, {4, 4}, {2, 4}}, kGa}), false, "", 0, 0, 0},
      {"rate escape cut short", {{2, 5}, {15, 4}, {0xAC, 8}}, false, "", 0, 0, 0},
  };
  // ASSERT_EQ returns from the whole TEST body, so a wrong success or failure ends the remaining
  // cases too. Cases expected to fail check nothing beyond that result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = packBits(c.bits);
    AacConfig a;
    ASSERT_EQ(decodeAacConfig(data.data(), data.size(), a), c.ok);
    if (!c.ok) continue;
    EXPECT_STREQ(aacConfigName(a), c.codec);
    EXPECT_EQ(a.sampleRate, c.rate);
    EXPECT_EQ(a.coreRate, c.coreRate);
    EXPECT_EQ(a.channels, c.channels);
  }
}

// A container's own rate stands only where the config hides SBR.
TEST(AacConfig, ContainerRate) {
  // Error-resilient LC (17) reads a 2-bit protection config after the GA fields: with 0 a sync
  // extension may follow, with 2 none is looked for, and the codec is plain "AAC". Channel
  // configuration 0 takes channels from the program config element, and one cut short still
  // succeeds with 0 channels.
  const struct {
    const char* name;
    BitFields bits;
    uint32_t containerRate, rate;
  } cases[] = {
      {"implicit SBR: the container's doubled rate", joinBits({{{2, 5}, {6, 4}, {2, 4}}, kGa}), 48000, 48000},
      {"a container rate that is no double", joinBits({{{2, 5}, {4, 4}, {2, 4}}, kGa}), 22050, 44100},
      {"no container rate", joinBits({{{2, 5}, {6, 4}, {2, 4}}, kGa}), 0, 24000},
      {"explicit SBR wins", joinBits({{{5, 5}, {6, 4}, {2, 4}, {3, 4}, {2, 5}}, kGa}), 24000, 48000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = packBits(c.bits);
    AacConfig a;
    // Every config here decodes to 24000 Hz core or 44100 Hz, and the container rate is set before
    // describeAacStream. 48000 is twice 24000, so it is taken as implicit SBR. 22050 is no double
    // of 44100, so the config's rate wins. 0 means no container rate. An explicit SBR output rate
    // beats the container's.
    ASSERT_TRUE(decodeAacConfig(data.data(), data.size(), a));
    StreamInfo s;
    s.sampleRate = c.containerRate;
    s.channels = 1;
    describeAacStream(a, s);
    EXPECT_EQ(s.sampleRate, c.rate);
    // The channel count of 1 preset above is replaced by the config's 2 in every case.
    EXPECT_EQ(s.channels, 2u);
  }
}

// The config as each container carries it, with the container's own rate
// and channel fields set as a writer sets them (the core coder's).
StreamInfo fromFlv(const Bytes& asc) {
  // The config follows a two-byte audio tag header; configured starts false, as before a stream's
  // first tag.
  Bytes tag = cat({{0xAF, 0x00}, asc});
  bool configured = false;
  return flv::audioTagStream(ByteReader(tag.data(), tag.size()), configured);
}

// An MPEG-4 descriptor with a one-byte length.
Bytes descriptor(uint8_t tag, const Bytes& body) { return cat({{tag, static_cast<uint8_t>(body.size())}, body}); }
// The 4-byte big-endian size counts the box's own 8-byte header, hence body.size() + 8.
Bytes box(const char* type, const Bytes& body) { return cat({be(body.size() + 8, 4), text(type), body}); }

StreamInfo fromMp4(const Bytes& asc, uint32_t rate, uint32_t channels) {
  // Descriptors 0x03, 0x04 and 0x05 nest with the config innermost. descriptor casts each body
  // size to one byte, so every body must stay under 256 bytes.
  Bytes config = cat({{0x40, 0x15}, Bytes(11, 0), descriptor(0x05, asc)});
  Bytes esds = box("esds", cat({Bytes(4, 0), descriptor(0x03, cat({Bytes(3, 0), descriptor(0x04, config)}))}));
  Bytes entry =
      box("mp4a", cat({Bytes(8, 0), Bytes(8, 0), be(channels, 2), be(16, 2), Bytes(4, 0), be(rate << 16, 4), esds}));
  Bytes stsd = cat({Bytes(4, 0), be(1, 4), entry});
  SampleEntry e;
  EXPECT_TRUE(readFirstSampleEntry(ByteReader(stsd.data(), stsd.size()), boxType("soun"), e));
  StreamInfo s;
  // Only codec, rate and channels are copied from the sample entry, the three fields the carriers
  // test compares.
  s.codec = e.codec, s.sampleRate = e.sampleRate, s.channels = e.channels;
  return s;
}

// An EBML element with a one-byte size.
Bytes ebml(Bytes id, const Bytes& body) { return cat({id, {static_cast<uint8_t>(0x80 | body.size())}, body}); }

// A Matroska audio track entry; the output rate element where outputRate
// is not 0.
StreamInfo fromMatroska(const Bytes& asc, uint32_t rate, uint32_t channels, const char* id = "A_AAC",
                        uint32_t outputRate = 0) {
  // Each frequency is stored as the 8 bytes of a double, big-endian. IDs above 0xFF take 2 bytes,
  // as the output-rate element 0x78B5 does. ebml writes the size as 0x80 | size, so bodies must
  // stay under 127 bytes.
  auto frequency = [](uint32_t element, double hz) {
    uint64_t bits;
    std::memcpy(&bits, &hz, sizeof bits);
    return ebml(be(element, element > 0xFF ? 2 : 1), be(bits, 8));
  };
  Bytes fields = cat({frequency(0xB5, rate), ebml({0x9F}, {static_cast<uint8_t>(channels)})});
  if (outputRate) fields = cat({fields, frequency(0x78B5, outputRate)});
  Bytes entry = cat({ebml({0xD7}, {1}), ebml({0x83}, {2}), ebml({0x86}, text(id)), ebml({0x63, 0xA2}, asc),
                     ebml({0xE1}, fields)});
  StreamInfo s;
  EXPECT_TRUE(readTrackEntry(ByteReader(entry.data(), entry.size()), s));
  return s;
}

// WAVE_FORMAT_RAW_AAC1, WAVE_FORMAT_MPEG_HEAAC (a HEAACWAVEINFO before the
// config) or WAVE_FORMAT_EXTENSIBLE naming raw AAC.
StreamInfo fromWave(uint16_t tag, const Bytes& asc, uint32_t rate, uint32_t channels) {
  // For tag 0x1610, twelve zero bytes come before the config.
  Bytes extra = tag == 0x1610 ? cat({Bytes(12, 0), asc}) : asc;
  // WAVE_FORMAT_EXTENSIBLE: the AAC tag heads the sub-format GUID, the
  // config follows it.
  const Bytes guidRest = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  // Extra data for the extensible form: 16 valid bits, a channel mask, then the sub-format GUID,
  // whose first field is the raw AAC tag 0x00FF and whose remaining bytes are guidRest, then the
  // config.
  if (tag == 0xFFFE) extra = cat({le16(16), le32(0x3F), le16(0x00FF), guidRest, asc});
  // After the tag, channels and rate come a byte-rate field, a block align of 1, a bit depth of 0
  // and the size of the extra data.
  Bytes fmt = cat({le16(tag), le16(static_cast<uint16_t>(channels)), le32(rate), le32(16000), le16(1), le16(0),
                   le16(static_cast<uint16_t>(extra.size())), extra});
  WaveFormat f;
  EXPECT_TRUE(readWaveFormat(ByteReader(fmt.data(), fmt.size()), f));
  return waveFormatStream(f);
}

TEST(AacConfig, OneAnswerWhateverCarriesIt) {
  const struct {
    const char* name;
    BitFields bits;
    const char* codec;
    uint32_t rate, channels;
  } cases[] = {
      {"AAC LC", joinBits({{{2, 5}, {4, 4}, {2, 4}}, kGa}), "AAC LC", 44100, 2},
      {"explicit HE-AAC", joinBits({{{5, 5}, {6, 4}, {2, 4}, {3, 4}, {2, 5}}, kGa}), "HE-AAC", 48000, 2},
      {"HE-AACv2 in the sync extension",
       joinBits({{{2, 5}, {7, 4}, {1, 4}}, kGa, {{0x2B7, 11}, {5, 5}, {1, 1}, {4, 4}, {0x548, 11}, {1, 1}}}),
       "HE-AACv2", 44100, 2},
      {"an escaped object type", {{31, 5}, {7, 6}, {3, 4}, {1, 4}, {0, 8}}, "AAC ELD", 48000, 1},
      {"an escaped rate", joinBits({{{2, 5}, {15, 4}, {37800, 24}, {1, 4}}, kGa}), "AAC LC", 37800, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes asc = packBits(c.bits);
    AacConfig a;
    ASSERT_TRUE(decodeAacConfig(asc.data(), asc.size(), a));
    // Containers are given the core coder's values, half the rate for SBR and one channel for PS.
    // Each carrier must still report the output rate and channels that the config alone yields, so
    // the config has to win over every container field.
    uint32_t coreChannels = a.ps ? 1 : a.channels;
    const std::pair<const char*, StreamInfo> carriers[] = {
        {"FLV", fromFlv(asc)},
        {"MP4", fromMp4(asc, a.coreRate, coreChannels)},
        {"Matroska", fromMatroska(asc, a.coreRate, coreChannels)},
        {"WAV raw AAC", fromWave(0x00FF, asc, a.coreRate, coreChannels)},
        {"WAV MPEG HE-AAC", fromWave(0x1610, asc, a.coreRate, coreChannels)},
        {"WAV extensible", fromWave(0xFFFE, asc, a.coreRate, coreChannels)},
    };
    for (const auto& [carrier, s] : carriers) {
      SCOPED_TRACE(carrier);
      EXPECT_EQ(s.codec, c.codec);
      EXPECT_EQ(s.sampleRate, c.rate);
      EXPECT_EQ(s.channels, c.channels);
    }
  }
}

// Older Matroska files name the profile in the codec ID and carry no config.
TEST(AacConfig, MatroskaCodecIdsWithoutAConfig) {
  const struct {
    const char* id;
    uint32_t rate, outputRate;
    const char* codec;
    uint32_t want;
  } cases[] = {
      {"A_AAC/MPEG4/LC", 44100, 0, "AAC LC", 44100},
      {"A_AAC/MPEG4/LC/SBR", 24000, 48000, "HE-AAC", 48000},
      {"A_AAC/MPEG2/MAIN", 48000, 0, "AAC Main", 48000},
      {"A_AAC", 32000, 0, "AAC", 32000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The config element is written empty, so the codec comes from the ID. For the SBR ID, the
    // output-rate element supplies 48000 over the 24000 track rate. A bare "A_AAC" gives only
    // "AAC".
    StreamInfo s = fromMatroska({}, c.rate, 2, c.id, c.outputRate);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.sampleRate, c.want);
  }
}

}  // namespace
}  // namespace qrn::test
