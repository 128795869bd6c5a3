// MP4 sound sample entries whose header fields cannot hold the truth: the
// rate of FLAC and ALAC above 65535 Hz, AC-3, E-AC-3 and Opus channels;
// their configuration boxes (dfLa, the ALAC cookie, dac3, dec3, dOps) give it.
// QuickTime's entries named by a WAVE format tag.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "core/formats/mp4/Box.h"
#include "core/formats/mp4/SampleEntry.h"

namespace qrn {
namespace {

using test::be;
using test::Bytes;
using test::cat;
using test::text;

Bytes box(const std::string& type, const Bytes& body) { return cat({be(body.size() + 8, 4), text(type), body}); }

// An stsd body holding one version 0 sound entry with these header fields.
Bytes soundEntry(const std::string& type, uint16_t channels, uint32_t rate, const Bytes& children) {
  Bytes fields = cat({be(0, 6), be(1, 2), be(0, 8), be(channels, 2), be(16, 2), be(0, 4), be(uint64_t(rate) << 16 & 0xFFFFFFFF, 4)});
  return cat({be(0, 4), be(1, 4), box(type, cat({fields, children}))});
}

// STREAMINFO's packed fields: rate (20 bits), channels - 1 (3), bits - 1 (5), samples (36).
Bytes flacStreamInfo(uint32_t rate, uint32_t channels, uint32_t bits) {
  uint64_t packed = uint64_t(rate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36 | 4096;
  return cat({be(0, 4), be(34, 4), be(4096, 2), be(4096, 2), be(0, 3), be(0, 3), be(packed, 8), be(0, 16)});
}

Bytes alacCookie(uint32_t rate, uint8_t channels, uint8_t bits) {
  return cat({be(0, 4), be(4096, 4), be(0, 1), be(bits, 1), be(40, 1), be(10, 1), be(14, 1), be(channels, 1),
              be(255, 2), be(0, 4), be(0, 4), be(rate, 4)});
}

TEST(Mp4SampleEntry, ConfigurationBoxesGiveTheTruth) {
  const struct {
    const char* name;
    Bytes stsd;
    const char* codec;
    uint32_t rate, channels, bits;
  } cases[] = {
      {"FLAC at 96 kHz, rate field 0", soundEntry("fLaC", 2, 0, box("dfLa", flacStreamInfo(96000, 2, 24))), "FLAC",
       96000, 2, 24},
      {"FLAC at 192 kHz mono", soundEntry("fLaC", 2, 0, box("dfLa", flacStreamInfo(192000, 1, 16))), "FLAC", 192000,
       1, 16},
      {"dfLa whose first block is not STREAMINFO", soundEntry("fLaC", 2, 44100, box("dfLa", cat({be(0, 4), be(0x04000000, 4)}))),
       "FLAC", 44100, 2, 0},
      {"ALAC at 192 kHz from its cookie", soundEntry("alac", 2, 0, box("alac", alacCookie(192000, 2, 24))), "ALAC",
       192000, 2, 24},
      {"AC-3 5.1 in an entry of two channels", soundEntry("ac-3", 2, 48000, box("dac3", be(0x10 << 16 | 7 << 11 | 1 << 10, 3))),
       "AC-3", 48000, 6, 0},
      {"AC-3 mono", soundEntry("ac-3", 2, 48000, box("dac3", be(1 << 11, 3))), "AC-3", 48000, 1, 0},
      {"E-AC-3 5.1", soundEntry("ec-3", 2, 48000, box("dec3", cat({be(0x0C00, 2), be(7 << 9 | 1 << 8, 3)}))), "E-AC-3",
       48000, 6, 0},
      {"Opus 5.1", soundEntry("Opus", 2, 48000, box("dOps", cat({be(0, 1), be(6, 1), be(312, 2), be(44100, 4)}))),
       "Opus", 48000, 6, 0},
      {"QuickTime's WAVE tag after \"ms\"", soundEntry(std::string("ms\0\x02", 4), 1, 8000, {}), "MS ADPCM", 8000, 1,
       0},
      {"an unknown WAVE tag shown raw", soundEntry("msww", 1, 8000, {}), "msww", 8000, 1, 0},
      {"a configuration box cut short changes nothing", soundEntry("ac-3", 2, 48000, box("dac3", be(7, 1))), "AC-3",
       48000, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleEntry e;
    ASSERT_TRUE(readFirstSampleEntry(ByteReader(c.stsd.data(), c.stsd.size()), boxType("soun"), e));
    EXPECT_EQ(e.codec, c.codec);
    EXPECT_EQ(e.sampleRate, c.rate);
    EXPECT_EQ(e.channels, c.channels);
    EXPECT_EQ(e.bitDepth, c.bits);
  }
}

}  // namespace
}  // namespace qrn
