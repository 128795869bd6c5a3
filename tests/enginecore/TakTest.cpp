// TAK: the metadata CRC-24, STREAMINFO's bit fields (least significant bit
// first) with every kind of frame length, and whole files whose objects
// are damaged, cut or say the frames end past the file.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "core/Analyze.h"
#include "core/formats/audio/TakStreamInfo.h"

namespace qrn::test {
namespace {

// Defaults make 88200 samples at 44100 Hz, 16-bit stereo: the 2.0 s WholeFiles expects. Frame type
// 3 at this rate gives 11025-sample frames, a quarter second.
struct Fields {
  uint32_t codec = 2, frameType = 3;
  uint64_t samples = 88200;
  uint32_t rate = 44100, bits = 16, channels = 2;
};

// STREAMINFO's 80 bits, least significant first.
Bytes streamInfo(const Fields& f) {
  // The widths add to 80 bits (6+4+4+35+3+18+5+4+1). Rate, bits and channels are stored offset, so
  // 44100 Hz goes in as 38100, 16 bits as 8 and stereo as 1.
  const std::pair<uint64_t, int> fields[] = {{f.codec, 6},    {0, 4},          {f.frameType, 4},
                                             {f.samples, 35}, {0, 3},          {f.rate - 6000, 18},
                                             {f.bits - 8, 5}, {f.channels - 1, 4}, {0, 1}};
  Bytes out(10, 0);
  int at = 0;
  // Bit i of each field lands in bit at%8 of byte at/8, so each byte fills from its low bit. The
  // buffer starts zeroed, so only the one bits are set; codec 2, for example, sets bit 1 of byte
  // 0.
  for (const auto& [value, width] : fields)
    for (int i = 0; i < width; ++i, ++at)
      if (value >> i & 1) out[at / 8] |= uint8_t(1 << (at % 8));
  return out;
}

Bytes object(uint8_t type, const Bytes& payload) {
  // The header word has the type in its low byte and, above it, the payload size plus the 3 CRC
  // bytes. The CRC-24 follows the payload, least significant byte first. A 10-byte STREAMINFO
  // gives header bytes 01 0D 00 00.
  return le32(type | uint32_t(payload.size() + 3) << 8) + payload + le(takCrc24(payload.data(), payload.size()), 3);
}

TEST(TakStreamInfo, Crc24) {
  // OpenPGP's CRC-24 check value.
  const std::string digits = "123456789";
  EXPECT_EQ(takCrc24(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x21CF02u);
  Bytes intact = object(1, streamInfo({}));
  // The check covers everything after the 4-byte header: the payload and its trailing CRC.
  EXPECT_TRUE(takPayloadIntact(intact.data() + 4, intact.size() - 4));
  // Byte 6 is the third payload byte; one flipped bit must fail the check.
  intact[6] ^= 1;
  EXPECT_FALSE(takPayloadIntact(intact.data() + 4, intact.size() - 4));
}

TEST(TakStreamInfo, BitFields) {
  Fields quarterSecond, hiRes, counted, tooLongForRate, timedTooLong, unknownType, longest;
  hiRes.rate = 96000;
  hiRes.bits = 24;
  hiRes.channels = 1;
  hiRes.frameType = 1;  // 4/32 s
  counted.rate = 192000;
  counted.channels = 8;
  counted.frameType = 4;  // 4096 samples
  tooLongForRate.rate = 8000;
  tooLongForRate.frameType = 9;  // 2048 samples: more than a quarter second
  timedTooLong.rate = 96000;     // a quarter second: 24000 samples
  unknownType.frameType = 12;
  // Each field is at the top of its width. Frame type 3, a quarter second at about 268 kHz, would
  // pass 16384 samples, so 0 frame samples are expected, as in timedTooLong.
  longest.samples = (1ull << 35) - 1;
  longest.rate = 6000 + (1 << 18) - 1;
  longest.bits = 8 + 31;
  longest.channels = 16;
  const struct {
    const char* name;
    Fields fields;
    uint32_t frameSamples;
  } cases[] = {
      {"44.1 kHz, a quarter second", quarterSecond, 11025}, {"96 kHz 24-bit mono", hiRes, 12000},
      {"192 kHz 8 channels", counted, 4096},                {"frame over a quarter second", tooLongForRate, 0},
      {"timed frame over 16384", timedTooLong, 0},          {"unknown frame type", unknownType, 0},
      {"every field at its widest", longest, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes payload = streamInfo(c.fields);
    TakStreamInfo t;
    ASSERT_TRUE(readTakStreamInfo(payload.data(), payload.size(), t));
    EXPECT_EQ(t.codec, c.fields.codec);
    EXPECT_EQ(t.samples, c.fields.samples);
    EXPECT_EQ(t.sampleRate, c.fields.rate);
    EXPECT_EQ(t.bitsPerSample, c.fields.bits);
    EXPECT_EQ(t.channels, c.fields.channels);
    EXPECT_EQ(t.frameSamples, c.frameSamples);
  }
  TakStreamInfo t;
  // Nine bytes are one short of the 80 bits, so the read fails.
  EXPECT_FALSE(readTakStreamInfo(streamInfo({}).data(), 9, t));
}

TEST(Tak, WholeFiles) {
  Bytes info = object(1, streamInfo({}));
  Bytes end = le32(0);
  Bytes frames = Bytes{0xFF, 0xA0} + Bytes(998, 0x11);
  Bytes broken = info;
  broken[8] ^= 0x40;
  // The last frame 300 bytes long, starting 900 bytes after the first.
  Bytes lastInside = object(7, le64(900 | 100ull << 40));
  // lastInside ends at 900 + 100 = 1000, exactly where the 1000 frame bytes end. lastBeyond ends
  // at 1200, 200 bytes past the file, so that case counts as truncated.
  Bytes lastBeyond = object(7, le64(900 | 300ull << 40));
  const struct {
    const char* name;
    Bytes bytes;
    bool stream;
    bool truncated;
  } cases[] = {
      {"STREAMINFO and END", text("tBaK") + info + end + frames, true, false},
      {"LAST_FRAME inside the file", text("tBaK") + info + lastInside + end + frames, true, false},
      {"LAST_FRAME past the file", text("tBaK") + info + lastBeyond + end + frames, true, true},
      {"STREAMINFO with a wrong CRC", text("tBaK") + broken + end + frames, false, false},
      {"cut inside an object", text("tBaK") + info + Bytes{4, 40, 0, 0, 1, 2}, true, true},
      {"nothing after the magic", text("tBaK"), false, true},
  };
  // In the cut case the next header declares 40 bytes but only 2 follow. The STREAMINFO already
  // read still yields the stream.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes);
    MediaInfo result = analyzeMedia(file, 0);
    ASSERT_EQ(result.container, "TAK");
    EXPECT_EQ(result.truncated, c.truncated);
    ASSERT_EQ(result.streams.size(), c.stream ? 1u : 0u);
    if (c.stream) EXPECT_DOUBLE_EQ(result.duration, 2.0);
  }
}

// The objects before END are bounded; a file with more says so.
TEST(Tak, ObjectBound) {
  for (int padding : {60, 70}) {
    SCOPED_TRACE(padding);
    Bytes file = text("tBaK") + object(1, streamInfo({}));
    for (int i = 0; i < padding; ++i) file = file + object(5, Bytes(2, 0));
    file = file + le32(0) + Bytes{0xFF, 0xA0, 1, 2};
    MemoryFile f(file);
    MediaInfo info = analyzeMedia(f, 0);
    ASSERT_EQ(info.streams.size(), 1u);
    // STREAMINFO counts too: 60 padding objects make 61, under 64, while 70 make 71, past the
    // bound; the stream is found either way.
    bool bounded = padding + 1 >= 64;
    EXPECT_EQ(info.leftOut,
              bounded ? std::vector<std::string>{"metadata objects after the first 64"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace qrn::test
