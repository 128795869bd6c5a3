// One ID3v2 tag, a 300 KB picture and then the title, read wherever a
// format puts it: at the head of MP3, TTA and FLAC, in WAV id3 and ID3
// chunks, in AIFF ID3 chunks before and after the sound. The picture is
// stepped over by its size, so the title behind it is shown and little is
// read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PieceFile.h"
#include "TestBytes.h"
#include "TestTags.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

constexpr uint32_t kPictureBytes = 300 * 1000;
// Bytes a case may read: headers and the frames shown, not the picture.
constexpr uint64_t kMostBytes = 64 * 1024;

Bytes syncsafe(uint32_t v) { return {uint8_t(v >> 21 & 0x7F), uint8_t(v >> 14 & 0x7F), uint8_t(v >> 7 & 0x7F), uint8_t(v & 0x7F)}; }

Bytes textFrame(const std::string& id, const std::string& value) {
  return text(id) + be(value.size() + 1, 4) + Bytes{0, 0} + Bytes{0} + text(value);
}

// An ID3v2.3 tag laid out as its head (header and the picture frame's fields
// with the JPEG signature), the rest of the picture (never stored) and its
// tail (the text frames).
struct SplitTag {
  Bytes head;
  uint64_t gap = 0;
  Bytes tail;
  uint64_t size() const { return head.size() + gap + tail.size(); }
};

SplitTag pictureThenTitle() {
  Bytes fields = Bytes{0} + text("image/jpeg") + Bytes{0, 3, 0} + Bytes{0xFF, 0xD8, 0xFF, 0xE0};
  SplitTag t;
  t.tail = textFrame("TIT2", "Behind the picture") + textFrame("TPE1", "Someone");
  t.gap = kPictureBytes - 4;
  uint64_t apic = fields.size() - 4 + kPictureBytes;
  Bytes frame = text("APIC") + be(apic, 4) + Bytes{0, 0} + fields;
  uint64_t body = frame.size() + t.gap + t.tail.size();
  t.head = text("ID3") + Bytes{3, 0, 0} + syncsafe(uint32_t(body)) + frame;
  return t;
}

// `before`, the tag, `after`, as one file.
PieceFile fileWith(const Bytes& before, const SplitTag& tag, const Bytes& after) {
  uint64_t tailAt = before.size() + tag.head.size() + tag.gap;
  return PieceFile({{0, before + tag.head}, {tailAt, tag.tail + after}}, tailAt + tag.tail.size() + after.size());
}

// MPEG-1 Layer III, 128 kb/s, 44.1 kHz: frames of 417 bytes.
Bytes mp3Frames(int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    Bytes f(417, 0);
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x00;
    out = out + f;
  }
  return out;
}

uint32_t crc32(const Bytes& b) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : b) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

Bytes ttaHeader() {
  Bytes h = text("TTA1") + le16(1) + le16(2) + le16(16) + le32(44100) + le32(44100);
  return h + le32(crc32(h)) + Bytes(64, 0);
}

Bytes flacStream() {
  Bytes info = be(4096, 2) + be(4096, 2) + be(0, 6) + be(uint64_t(44100) << 44 | uint64_t(1) << 36 | 44100, 8);
  info.resize(34, 0);
  return text("fLaC") + Bytes{0x80} + be(34, 3) + info + Bytes{0xFF, 0xF8};
}

Bytes riffChunk(const std::string& id, const Bytes& body) { return text(id) + le32(uint32_t(body.size())) + body; }
Bytes pcmFmt() { return riffChunk("fmt ", le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16)); }

// A WAV whose last chunk (`id`) holds the tag.
PieceFile wavWith(const std::string& id, const SplitTag& tag) {
  Bytes chunks = pcmFmt() + riffChunk("data", Bytes(16000, 0));
  uint64_t riff = 4 + chunks.size() + 8 + tag.size();
  return fileWith(text("RIFF") + le32(uint32_t(riff)) + text("WAVE") + chunks + text(id) + le32(uint32_t(tag.size())),
                  tag, {});
}

Bytes aiffChunk(const std::string& id, const Bytes& body) { return text(id) + be(body.size(), 4) + body; }
Bytes aiffComm() { return aiffChunk("COMM", be(1, 2) + be(8000, 4) + be(16, 2) + Bytes{0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0}); }
Bytes aiffSound() { return aiffChunk("SSND", Bytes(8 + 16000, 0)); }

// An AIFF with the tag's chunk first (before COMM) or last.
PieceFile aiffWith(bool first, const SplitTag& tag) {
  Bytes sound = aiffComm() + aiffSound();
  uint64_t pad = tag.size() & 1;
  uint64_t form = 4 + sound.size() + 8 + tag.size() + pad;
  Bytes head = text("FORM") + be(form, 4) + text("AIFF");
  Bytes tagHeader = text("ID3 ") + be(tag.size(), 4);
  if (first) return fileWith(head + tagHeader, tag, Bytes(pad, 0) + sound);
  return fileWith(head + sound + tagHeader, tag, Bytes(pad, 0));
}

TEST(Id3v2Placement, PictureBeforeTheTitleHidesNothing) {
  const SplitTag tag = pictureThenTitle();
  struct Case {
    const char* name;
    PieceFile file;
    const char* container;
  } cases[] = {
      {"MP3 head", fileWith({}, tag, mp3Frames(8)), "MP3"},
      {"TTA head", fileWith({}, tag, ttaHeader()), "TTA"},
      {"FLAC head", fileWith({}, tag, flacStream()), "FLAC"},
      {"WAV id3 chunk", wavWith("id3 ", tag), "WAV"},
      {"WAV ID3 chunk", wavWith("ID3 ", tag), "WAV"},
      {"AIFF ID3 chunk after the sound", aiffWith(false, tag), "AIFF"},
      {"AIFF ID3 chunk before COMM", aiffWith(true, tag), "AIFF"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo info = analyzeMedia(c.file, 0);
    EXPECT_EQ(info.container, c.container);
    EXPECT_TRUE(hasTag(info, "title", "Behind the picture"));
    EXPECT_TRUE(hasTag(info, "artist", "Someone"));
    EXPECT_EQ(info.cover.type, "JPEG");
    EXPECT_EQ(info.cover.bytes, kPictureBytes);
    EXPECT_FALSE(info.truncated);
    EXPECT_LE(c.file.total(), kMostBytes);
  }
}

// A tag that claims more than its chunk holds is read as far as the chunk:
// frames behind the chunk's end (here after the FORM) are not taken.
TEST(Id3v2Placement, ChunkBoundsTheTag) {
  const SplitTag tag = pictureThenTitle();
  SplitTag inChunk = tag;
  inChunk.tail.clear();
  uint64_t pad = inChunk.size() & 1;
  Bytes sound = aiffComm() + aiffSound();
  uint64_t form = 4 + sound.size() + 8 + inChunk.size() + pad;
  Bytes head = text("FORM") + be(form, 4) + text("AIFF") + sound + text("ID3 ") + be(inChunk.size(), 4);
  PieceFile file = fileWith(head, inChunk, Bytes(pad, 0) + tag.tail);
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_EQ(info.container, "AIFF");
  EXPECT_EQ(info.cover.type, "JPEG");
  EXPECT_FALSE(hasTag(info, "title", "Behind the picture"));
}

}  // namespace
}  // namespace qrn::test
