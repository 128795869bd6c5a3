// Musepack: the SV8 packet header and the SH, RG and EI payloads, the SV7
// header (true gapless, gains, profile), the signature-less SV4 to SV6
// words, and whole SV8 files: complete, cut, damaged, behind an ID3v2 tag.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "TestTagBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/audio/MusepackHeader.h"

namespace qrn::test {
namespace {

// Big-endian 7-bit groups, the top bit set on all but the last.
Bytes varint(uint64_t v) {
  // The low seven bits become the last byte, and each further group of seven is pushed to the
  // front with its top bit set. For example, varint(128) starts as {0x00}, then v becomes 1 and
  // 0x81 is inserted, giving {0x81, 0x00}. A value of zero still gives one byte, {0x00}.
  Bytes out{static_cast<uint8_t>(v & 0x7F)};
  for (v >>= 7; v; v >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  return out;
}

// Builds a packet as the two-character key, the varint size and the payload. An empty payload
// gives size 3, so "SE" is followed by the single byte 3.
Bytes packet(const std::string& key, const Bytes& payload) {
  // The size counts the key and itself: one more byte when that crosses 128.
  uint64_t size = 2 + payload.size() + 1;
  // A 300-byte payload gives 303, whose varint takes two bytes, so the size becomes 304 and the
  // header is four bytes long.
  if (varint(size).size() > 1) ++size;
  return text(key) + varint(size) + payload;
}

// Lays out the stream-header payload the reader expects. It has four zero bytes, the version byte,
// and the sample and leading-silence counts as varints. Then come two bytes: the rate index sits
// in the top three bits of the first and channels minus one in the top four bits of the second.
// The low bits of both bytes are constants that every case shares.
Bytes streamHeader(uint32_t rateIndex, uint32_t channels, uint64_t samples, uint64_t silence, uint8_t version = 8) {
  return Bytes(4, 0) + Bytes{version} + varint(samples) + varint(silence) +
         Bytes{static_cast<uint8_t>(rateIndex << 5 | 26), static_cast<uint8_t>((channels - 1) << 4 | 8 | 3)};
}

// Each case holds a key and a size. The size counts the whole packet, and headerBytes is the key
// plus the size bytes. For example, "AP" with 0x81 0x00 reads as 128 with a four-byte header. The
// cases reject a lower-case key, a size of 2 that is smaller than its own three-byte header, a
// size whose continuation bit runs off the end of the buffer, and a size ten bytes long.
TEST(MusepackSv8, PacketHeaders) {
  const struct {
    const char* name;
    Bytes bytes;
    bool valid;
    uint64_t size;
    size_t headerBytes;
  } cases[] = {
      {"one size byte", text("SH") + Bytes{14}, true, 14, 3},
      {"two size bytes", text("AP") + Bytes{0x81, 0x00}, true, 128, 4},
      {"lower-case key", text("sh") + Bytes{14}, false, 0, 0},
      {"size inside its own header", text("SE") + Bytes{2}, false, 0, 0},
      {"size cut off", text("AP") + Bytes{0x81}, false, 0, 0},
      {"ten size bytes", text("AP") + Bytes(9, 0x81) + Bytes{1}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sv8Packet p;
    // ASSERT ends the case on a wrong verdict, so the size fields are checked only where the
    // header was accepted.
    ASSERT_EQ(readSv8Packet(c.bytes.data(), c.bytes.size(), p), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(p.size, c.size);
    EXPECT_EQ(p.headerBytes, c.headerBytes);
  }
}

// The cases map rate indices 0 to 3 to 44100, 48000, 37800 and 32000, and reject index 4. The
// reported samples are the count less the leading silence, stopping at zero: 1000 minus 100 gives
// 900, while 100 minus 1000 gives 0 rather than wrapping. A version byte of 7 and a payload cut
// after the sample count are both refused.
TEST(MusepackSv8, StreamHeaders) {
  const struct {
    const char* name;
    Bytes payload;
    bool valid;
    uint32_t rate, channels;
    uint64_t samples;
  } cases[] = {
      {"44.1 kHz stereo", streamHeader(0, 2, 132300, 0), true, 44100, 2, 132300},
      {"48 kHz mono, long count", streamHeader(1, 1, 1ull << 40, 0), true, 48000, 1, 1ull << 40},
      {"32 kHz 8 channels, leading silence", streamHeader(3, 8, 1000, 100), true, 32000, 8, 900},
      {"silence beyond the samples", streamHeader(2, 2, 100, 1000), true, 37800, 2, 0},
      {"version 7", streamHeader(0, 2, 1000, 0, 7), false, 0, 0, 0},
      {"reserved rate", streamHeader(4, 2, 1000, 0), false, 0, 0, 0},
      {"cut", Bytes(4, 0) + Bytes{8} + varint(1000), false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MusepackStream m;
    ASSERT_EQ(readSv8StreamHeader(c.payload.data(), c.payload.size(), m), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(m.sampleRate, c.rate);
    EXPECT_EQ(m.channels, c.channels);
    EXPECT_EQ(m.samples, c.samples);
  }
}

TEST(MusepackSv8, ReplayGainAndProfile) {
  // mpcgain's values for a quiet sine: 256 times (64.82 - gain).
  Bytes rg = Bytes{1} + be(14991, 2) + be(17726, 2) + be(0, 2) + be(0, 2);
  // The RG payload is a byte of 1 and then four big-endian 16-bit values. The first, 14991, gives
  // 64.82 minus 14991/256, which is 64.82 minus 58.56, or 6.26 dB. The third value is zero here,
  // so the album gain stays unset.
  MusepackStream m;
  readSv8ReplayGain(rg.data(), rg.size(), m);
  EXPECT_TRUE(m.trackGainSet);
  EXPECT_NEAR(m.trackGain, 6.26, 0.005);
  EXPECT_FALSE(m.albumGainSet);
  const uint8_t ei[] = {0xA0, 1, 30, 1};  // profile 10, encoder 1.30.1
  readSv8EncoderInfo(ei, sizeof ei, m);
  // Profile 10 is "Standard", and profile 15 is "quality 10". Indices 2 and 16 lie outside the
  // named range and give an empty name, not a placeholder.
  EXPECT_EQ(musepackProfileName(m.profile), "Standard");
  EXPECT_EQ(musepackProfileName(15), "quality 10");
  EXPECT_EQ(musepackProfileName(2), "");
  EXPECT_EQ(musepackProfileName(16), "");
}

// Builds an SV7 header: "MP+", the version byte and the frame count. Next comes a word with the
// profile at bit 20 and the rate index at bit 16. The track gain follows as the high half of the
// next word, with the int16 passed through uint16 so a negative gain keeps its two's-complement
// bits. After a zero word comes a word with the true-gapless flag in bit 31 and the last frame's
// sample count from bit 20, then a final fixed word.
Bytes sv7(uint32_t frames, uint32_t rateIndex, uint32_t profile, bool gapless, uint32_t last, int16_t trackGain = 0,
          uint8_t version = 0x17) {
  return text("MP+") + Bytes{version} + le32(frames) + le32(1u << 30 | 27u << 24 | profile << 20 | rateIndex << 16) +
         le32(uint32_t(uint16_t(trackGain)) << 16) + le32(0) + le32(uint32_t(gapless) << 31 | last << 20) +
         le32(0x71u << 24);
}

TEST(MusepackSv7, Header) {
  // Used only for the "cut" case, which keeps its first 20 bytes.
  const Bytes whole = sv7(10, 0, 10, false, 0);
  const struct {
    const char* name;
    Bytes bytes;
    bool valid;
    uint32_t rate;
    uint64_t samples;
    const char* profile;
    double trackGain;  // 0: not set
  } cases[] = {
      {"true gapless", sv7(200, 0, 10, true, 1000), true, 44100, 199 * 1152 + 1000, "Standard", 0},
      {"whole frames", sv7(200, 1, 11, false, 0), true, 48000, 200 * 1152, "Extreme", 0},
      {"a gain", sv7(10, 3, 9, false, 0, -750), true, 32000, 10 * 1152, "Radio", -7.5},
      {"SV7.0", sv7(10, 2, 12, false, 0, 0, 0x07), true, 37800, 10 * 1152, "Insane", 0},
      {"last frame count beyond a frame", sv7(2, 0, 10, true, 2000), true, 44100, 2 * 1152, "Standard", 0},
      {"SV8 version byte", sv7(10, 0, 10, false, 0, 0, 0x08), false, 0, 0, "", 0},
      {"cut", Bytes(whole.begin(), whole.begin() + 20), false, 0, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MusepackStream m;
    ASSERT_EQ(readMusepackSv7(c.bytes.data(), c.bytes.size(), m), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(m.version, 7);
    EXPECT_EQ(m.sampleRate, c.rate);
    EXPECT_EQ(m.channels, 2u);
    EXPECT_EQ(m.samples, c.samples);
    EXPECT_EQ(musepackProfileName(m.profile), c.profile);
    // The table uses 0 to mean "not set", so these cases cannot express a gain that is really
    // zero.
    EXPECT_EQ(m.trackGainSet, c.trackGain != 0);
    if (m.trackGainSet) EXPECT_DOUBLE_EQ(m.trackGain, c.trackGain);
  }
}

// The first little-endian word packs the version from bit 11, the intensity-stereo flag at bit 22
// and the block size in the low bits. Bit 21 and the value 20 at bit 6 are fixed fields that all
// cases share. The second word is the frame count.
Bytes oldWords(uint32_t version, uint32_t blockSize, bool intensity, uint32_t second) {
  return le32(version << 11 | uint32_t(intensity) << 22 | 1u << 21 | 20u << 6 | blockSize) + le32(second);
}

TEST(MusepackOld, Sv4ToSv6) {
  const struct {
    const char* name;
    Bytes bytes;
    uint64_t fileSize;
    int version;  // 0: not Musepack
    uint64_t frames;
  } cases[] = {
      {"SV6", oldWords(6, 1, false, 1000), 400000, 6, 1000},
      {"SV5 counts one frame too many", oldWords(5, 1, false, 1001), 400000, 5, 1000},
      {"SV4: a 16-bit count", oldWords(4, 1, false, 1001u << 16 | 0xFFFF), 400000, 4, 1000},
      {"SV7 in the old words", oldWords(7, 1, false, 1000), 400000, 0, 0},
      {"two blocks per frame", oldWords(6, 2, false, 1000), 400000, 0, 0},
      {"intensity stereo", oldWords(6, 1, true, 1000), 400000, 0, 0},
      {"frames too small for the file", oldWords(6, 1, false, 10), 400000, 0, 0},
      {"frames too large for the file", oldWords(6, 1, false, 100000), 400000, 0, 0},
      {"no frames", oldWords(6, 1, false, 0), 400000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MusepackStream m;
    // The file size is passed apart from the bytes, since the frame count is judged against the
    // whole file, not against the eight bytes given.
    ASSERT_EQ(readMusepackOld(c.bytes.data(), c.bytes.size(), c.fileSize, m), c.version != 0);
    if (!c.version) continue;
    EXPECT_EQ(m.version, c.version);
    EXPECT_EQ(m.sampleRate, 44100u);
    EXPECT_EQ(m.samples, c.frames * 1152);
  }
}

// Builds "MPCK" followed by the SH, RG, EI and a 300-byte AP packet, with the SE stream-end packet
// only when closed is true. Leaving SE out makes the file read as cut. The RG's first and third
// values, both 14991, give the track and album gains.
Bytes sv8File(const Bytes& shPayload, bool closed) {
  Bytes ei{0xA0, 1, 30, 1};
  Bytes rg = Bytes{1} + be(14991, 2) + be(0, 2) + be(14991, 2) + be(0, 2);
  Bytes out = text("MPCK") + packet("SH", shPayload) + packet("RG", rg) + packet("EI", ei) +
              packet("AP", Bytes(300, 0x55));
  return closed ? out + packet("SE", {}) : out;
}

TEST(Musepack, WholeFiles) {
  // 441000 samples at the 44.1 kHz of index 0 give the 10.0 s every SV8 case expects.
  Bytes sh = streamHeader(0, 2, 441000, 0);
  const struct {
    const char* name;
    Bytes bytes;
    const char* codec;  // empty: no stream
    double duration;
    bool truncated;
    const char* title;
  } cases[] = {
      {"SV8 with its stream-end packet", sv8File(sh, true), "Musepack SV8", 10.0, false, ""},
      {"SV8 cut before its end", sv8File(sh, false), "Musepack SV8", 10.0, true, ""},
      {"SV8 behind an ID3v2 tag", id3Title("Tagged") + sv8File(sh, true), "Musepack SV8", 10.0, false, "Tagged"},
      {"SV8 with a damaged stream header", sv8File(streamHeader(0, 2, 1000, 0, 9), true), "", -1, false, ""},
      {"SV5 without a signature", oldWords(5, 1, false, 101) + Bytes(40000, 0x33), "Musepack SV5", 100 * 1152 / 44100.0,
       false, ""},

  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes);
    MediaInfo info = analyzeMedia(file, 0);
    // The container is asserted for every case, including the one with a damaged stream header.
    ASSERT_EQ(info.container, "Musepack");
    EXPECT_EQ(info.truncated, c.truncated);
    EXPECT_EQ(tagOf(info, "title"), c.title);
    if (!*c.codec) {
      EXPECT_TRUE(info.streams.empty());
      continue;
    }
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_NEAR(info.duration, c.duration, 1e-9);
    // c.codec is a const char*, so it is turned into a string to compare text rather than
    // pointers.
    if (c.codec == std::string("Musepack SV8")) {
      EXPECT_EQ(info.streams[0].profile, "Standard");
      // The album gain comes from the RG packet's third value. 14991 gives 6.26, which is written
      // with a sign and "dB".
      EXPECT_EQ(tagOf(info, "replaygain_album_gain"), "+6.26 dB");
    }
  }
}

// The packets before the first audio packet are bounded; a file with more
// says so, and one that reaches its stream header within the bound does not.
TEST(Musepack, HeaderPacketBound) {
  // Each "XX" padding packet is seven bytes: a key, a size byte and four payload bytes. With 30 of
  // them, SH is the 31st packet and lies inside the bound. With 40, the bound ends the scan before
  // SH is reached, so no stream is found.
  for (int padding : {30, 40}) {
    SCOPED_TRACE(padding);
    Bytes file = text("MPCK");
    for (int i = 0; i < padding; ++i) file = file + packet("XX", Bytes(4, 0));
    file = file + packet("SH", streamHeader(0, 2, 44100, 0)) + packet("AP", Bytes(8, 0)) + packet("SE", {});
    MemoryFile f(file);
    MediaInfo info = analyzeMedia(f, 0);
    ASSERT_EQ(info.container, "Musepack");
    bool bounded = padding >= 32;
    EXPECT_EQ(info.streams.size(), bounded ? 0u : 1u);
    EXPECT_EQ(info.leftOut,
              bounded ? std::vector<std::string>{"packets after the first 32"} : std::vector<std::string>{});
  }
}

// SV4 to SV6 words have no signature: after an ID3v2 tag (junk before an MP3
// stream) they are not taken for Musepack.
TEST(Musepack, OldWordsOnlyAtTheStart) {
  // The stream declares 100 frames in a file of a little over 40000 bytes. The identical bytes
  // placed after an ID3v2 tag must not be recognised as Musepack.
  Bytes stream = oldWords(6, 1, false, 100) + Bytes(40000, 0x33);
  MemoryFile plain(stream), tagged(id3Title("Junk") + stream);
  EXPECT_EQ(analyzeMedia(plain, 0).container, "Musepack");
  EXPECT_NE(analyzeMedia(tagged, 0).container, "Musepack");
}

}  // namespace
}  // namespace qrn::test
