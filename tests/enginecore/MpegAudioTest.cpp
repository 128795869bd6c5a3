// The MPEG audio frame header decoder, over a table of real header words.
#include <gtest/gtest.h>

#include <vector>

#include "core/formats/codec/MpegAudioHeader.h"

namespace qrn {
namespace {

struct HeaderCase {
  uint32_t word;
  bool valid;
  int version, layer;
  uint32_t bitRate, sampleRate, channels, samplesPerFrame, frameSize;
};

const HeaderCase kHeaders[] = {
    {0xFFFB9064, true, 10, 3, 128000, 44100, 2, 1152, 417},  // the classic 128k stereo
    {0xFFFB9264, true, 10, 3, 128000, 44100, 2, 1152, 418},  // same with padding
    {0xFFF340C4, true, 20, 3, 32000, 22050, 1, 576, 104},    // MPEG-2 layer III mono
    {0xFFFD44C4, true, 10, 2, 64000, 48000, 1, 1152, 192},   // MPEG-1 layer II mono
    {0xFFFFC400, true, 10, 1, 384000, 48000, 2, 384, 384},   // layer I
    {0xFFE340C4, true, 25, 3, 32000, 11025, 1, 576, 208},    // MPEG-2.5
    {0xFFEB9064, false},  // version bits 01: reserved
    {0xFFF99064, false},  // layer bits 00: reserved
    {0xFFFBF064, false},  // bit-rate index 15
    {0xFFFB9C64, false},  // sample-rate index 3
    {0xFFDB9064, false},  // sync incomplete
};

TEST(MpegAudioHeader, DecodesTable) {
  for (const auto& c : kHeaders) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    MpegAudioHeader h;
    ASSERT_EQ(decodeMpegAudioHeader(c.word, h), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(h.version, c.version);
    EXPECT_EQ(h.layer, c.layer);
    EXPECT_EQ(h.bitRate, c.bitRate);
    EXPECT_EQ(h.sampleRate, c.sampleRate);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(h.frameSize, c.frameSize);
  }
}

std::vector<uint8_t> frames(uint32_t word, size_t frameSize, int count, size_t junk) {
  std::vector<uint8_t> v(junk, 0xFF);  // 0xFF junk: a lone sync byte must not fool the search
  for (int i = 0; i < count; ++i) {
    size_t at = v.size();
    v.resize(at + frameSize);
    v[at] = uint8_t(word >> 24);
    v[at + 1] = uint8_t(word >> 16);
    v[at + 2] = uint8_t(word >> 8);
    v[at + 3] = uint8_t(word);
  }
  return v;
}

TEST(MpegAudioFrameSearch, NeedsTheNextHeaderWhenTheDataReachesIt) {
  auto v = frames(0xFFFD44C4, 192, 3, 37);
  MpegAudioHeader h;
  EXPECT_EQ(findMpegAudioFrame(v.data(), v.size(), 0, h), 37u);
  // Break the second header: the first is no longer believed, the second
  // lacks a follower, so the search lands on the third.
  v[37 + 192] = 0;
  EXPECT_EQ(findMpegAudioFrame(v.data(), v.size(), 0, h), 37u + 2 * 192);
}

TEST(MpegAudioFrameSearch, EmptyAndTinyInputs) {
  uint8_t b[3] = {0xFF, 0xFB, 0x90};
  MpegAudioHeader h;
  EXPECT_EQ(findMpegAudioFrame(b, 0, 0, h), 0u);
  EXPECT_EQ(findMpegAudioFrame(b, 3, 0, h), 3u);
}

}  // namespace
}  // namespace qrn
