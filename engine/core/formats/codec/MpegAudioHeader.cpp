/*
 * Decodes the 32-bit MPEG audio frame header into rate, channel and size fields, and derives the
 * frame length and samples per frame. readMpegAudioFrame turns a decoded header into an
 * AudioFrame. findMpegAudioFrame scans for the sync and, where the data reaches, requires a
 * matching header where the frame ends.
 */
#include "MpegAudioHeader.h"

#include "../../ByteReader.h"

namespace qrn {

namespace {

// Bit rates in kbit/s, by [MPEG-1 ? 0 : 1][layer - 1][index]; index 0 is free
// format and 15 is reserved.
constexpr uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

constexpr uint32_t kSampleRates[3] = {44100, 48000, 32000};

}  // namespace

bool decodeMpegAudioHeader(uint32_t word, MpegAudioHeader& out) {
  // The top 11 bits are the sync, all ones.
  if ((word & 0xFFE00000u) != 0xFFE00000u) return false;
  uint32_t versionBits = (word >> 19) & 3;
  uint32_t layerBits = (word >> 17) & 3;
  uint32_t rateIndex = (word >> 12) & 15;
  uint32_t srIndex = (word >> 10) & 3;
  // 01 is a reserved version, 00 a reserved layer, 15 and 3 reserved indices.
  if (versionBits == 1 || layerBits == 0 || rateIndex == 15 || srIndex == 3) return false;

  MpegAudioHeader h;
  // Version bits 3, 2 and 0 mean MPEG-1, MPEG-2 and MPEG-2.5.
  h.version = versionBits == 3 ? 10 : versionBits == 2 ? 20 : 25;
  // Layer bits 3, 2 and 1 mean layers I, II and III.
  h.layer = 4 - int(layerBits);
  bool mpeg1 = h.version == 10;
  h.bitRate = uint32_t(kBitRates[mpeg1 ? 0 : 1][h.layer - 1][rateIndex]) * 1000;
  // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it; index 1 gives 48000, 24000 or 12000
  // Hz.
  h.sampleRate = kSampleRates[srIndex] >> (mpeg1 ? 0 : h.version == 20 ? 1 : 2);
  h.padding = (word >> 9) & 1;
  h.crc = ((word >> 16) & 1) == 0;
  h.channelMode = int((word >> 6) & 3);
  h.channels = h.channelMode == 3 ? 1 : 2;
  if (h.layer == 1) {
    h.samplesPerFrame = 384;
    h.frameSize = (12 * h.bitRate / h.sampleRate + (h.padding ? 1 : 0)) * 4;
  } else {
    // Layer III in MPEG-2/2.5 carries half the samples per frame.
    h.samplesPerFrame = (h.layer == 3 && !mpeg1) ? 576 : 1152;
    // For example, MPEG-1 layer III at 128000 bit/s and 44100 Hz: 144 * 128000 / 44100 = 417, or
    // 418 with padding.
    h.frameSize = h.samplesPerFrame / 8 * h.bitRate / h.sampleRate + (h.padding ? 1 : 0);
  }
  out = h;
  return true;
}

uint32_t mpegAudioXingOffset(const MpegAudioHeader& h) {
  bool mono = h.channels == 1;
  // The side information is 32 bytes (17 for mono) in MPEG-1 and 17 (9 for mono) otherwise, after
  // the 4-byte header.
  if (h.version == 10) return 4 + (mono ? 17 : 32);
  return 4 + (mono ? 9 : 17);
}

const char* mpegAudioCodecName(int layer) {
  switch (layer) {
    case 1: return "MP1";
    case 2: return "MP2";
    case 3: return "MP3";
    default: return "";
  }
}

const char* mpegAudioFullName(const MpegAudioHeader& h) {
  static const char* const kNames[2][3] = {
      {"MPEG-1 Audio Layer I", "MPEG-1 Audio Layer II", "MPEG-1 Audio Layer III"},
      {"MPEG-2 Audio Layer I", "MPEG-2 Audio Layer II", "MPEG-2 Audio Layer III"}};
  if (h.layer < 1 || h.layer > 3) return "";
  return kNames[h.version == 10 ? 0 : 1][h.layer - 1];
}

bool readMpegAudioFrame(const uint8_t* p, size_t avail, AudioFrame& out) {
  MpegAudioHeader h;
  if (avail < kMpegAudioHeaderBytes || !decodeMpegAudioHeader(ByteReader::loadBe32(p), h) || h.frameSize == 0)
    return false;
  out.size = h.frameSize;
  out.samples = h.samplesPerFrame;
  out.sampleRate = h.sampleRate;
  out.channels = h.channels;
  out.bitRate = h.bitRate;
  // For example, MPEG-2 layer III gives 203 and MPEG-2.5 layer II gives 252.
  out.family = uint32_t(h.version * 10 + h.layer);
  out.codec = mpegAudioCodecName(h.layer);
  return true;
}

size_t findMpegAudioFrame(const uint8_t* data, size_t size, size_t from, MpegAudioHeader& out) {
  // The size >= 4 test keeps size - 4 from wrapping around.
  for (size_t pos = from; size >= 4 && pos <= size - 4; ++pos) {
    if (data[pos] != 0xFF || (data[pos + 1] & 0xE0) != 0xE0) continue;
    MpegAudioHeader h;
    if (!decodeMpegAudioHeader(ByteReader::loadBe32(data + pos), h) || h.frameSize == 0) continue;
    // A second header where the first frame ends makes a false sync unlikely.
    if (h.frameSize <= size - pos && 4 <= size - pos - h.frameSize) {
      MpegAudioHeader next;
      if (!decodeMpegAudioHeader(ByteReader::loadBe32(data + pos + h.frameSize), next) ||
          next.version != h.version || next.layer != h.layer || next.sampleRate != h.sampleRate)
        continue;
    }
    out = h;
    return pos;
  }
  return size;
}

}  // namespace qrn
