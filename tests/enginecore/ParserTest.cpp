// Parser behaviour the ffprobe comparison cannot show: the WavPack tail flag,
// the read budget on huge files, tags pushed far from the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MediaFiles.h"
#include "TestTags.h"
#include "core/Analyze.h"

namespace qrn {
namespace test {
namespace {

// A virtual file: real bytes at the start and at the end, zeros between, so
// gigabyte files cost nothing. Records what the engine reads.
class SplicedFile : public FileAccess {
 public:
  SplicedFile(std::vector<uint8_t> front, uint64_t size, std::vector<uint8_t> back = {})
      : front_(std::move(front)), back_(std::move(back)), size_(size) {}
  uint64_t size() const override { return size_; }
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    if (offset >= size_) return 0;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    auto* out = static_cast<uint8_t*>(dst);
    uint64_t backStart = size_ - back_.size();
    for (size_t i = 0; i < take; ++i) {
      uint64_t at = offset + i;
      out[i] = at < front_.size() ? front_[at] : at >= backStart ? back_[at - backStart] : 0;
    }
    total_ += take;
    furthest_ = std::max<uint64_t>(furthest_, offset + take);
    return take;
  }
  uint64_t total() const { return total_; }
  uint64_t furthest() const { return furthest_; }

 private:
  std::vector<uint8_t> front_, back_;
  uint64_t size_;
  uint64_t total_ = 0, furthest_ = 0;
};

std::vector<uint8_t> fixture(const std::string& name) { return readFile(mediaDir() + "/" + name); }

struct WavPackCase {
  const char* file;
  uint32_t flags;
  double duration;  // negative: unknown
  bool tags;
};

TEST(WavPack, TailIsReadOnlyWithTheMetaSeekFlag) {
  const WavPackCase cases[] = {
      {"wavpack-apev2.wv", 0, 2.0, false},
      {"wavpack-apev2.wv", kWavPackMetaSeek, 2.0, true},
      {"wavpack-id3v1.wv", 0, 2.0, false},
      {"wavpack-id3v1.wv", kWavPackMetaSeek, 2.0, true},
      {"wavpack-unknown-length.wv", 0, -1, false},
      {"wavpack-unknown-length.wv", kWavPackMetaSeek, 2.0, false},
      // Written to a pipe by ffmpeg: the first block says 0 samples.
      {"wavpack-pipe-zero-total.wv", 0, -1, false},
      {"wavpack-pipe-zero-total.wv", kWavPackMetaSeek, 2.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " flags " << c.flags);
    MemoryFile file(fixture(c.file));
    MediaInfo info = analyzeMedia(file, c.flags);
    ASSERT_EQ(info.container, "WavPack");
    if (c.duration < 0) EXPECT_LT(info.duration, 0);
    else EXPECT_NEAR(info.duration, c.duration, 0.001);
    EXPECT_EQ(hasTag(info, "title", "Sine"), c.tags);
  }
}

TEST(WavPack, WithoutTheFlagNothingPastTheHeadIsRead) {
  auto bytes = fixture("wavpack-apev2.wv");
  // The tag and the last blocks sit 64 MiB further on.
  std::vector<uint8_t> front(bytes.begin(), bytes.begin() + 4096);
  std::vector<uint8_t> back(bytes.end() - 2048, bytes.end());
  const uint64_t size = 64ull << 20;
  SplicedFile plain(front, size, back);
  EXPECT_TRUE(analyzeMedia(plain, 0).tags.empty());
  EXPECT_LE(plain.furthest(), kHeadWindow);

  SplicedFile seeking(front, size, back);
  MediaInfo info = analyzeMedia(seeking, kWavPackMetaSeek);
  EXPECT_TRUE(hasTag(info, "artist", "Tone Maker"));
  EXPECT_EQ(seeking.furthest(), size);
}

void appendLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void appendApeItem(std::vector<uint8_t>& items, const std::string& key, uint32_t flags, const std::string& value) {
  appendLe32(items, uint32_t(value.size()));
  appendLe32(items, flags);
  items.insert(items.end(), key.begin(), key.end());
  items.push_back(0);
  items.insert(items.end(), value.begin(), value.end());
}

// The WavPack fixture with an APEv2 tag of count items (and its footer)
// after its last block.
std::vector<uint8_t> wavPackWithApeTag(const std::vector<uint8_t>& items, uint32_t count) {
  auto bytes = fixture("wavpack-pipe-zero-total.wv");
  bytes.insert(bytes.end(), items.begin(), items.end());
  for (char c : std::string("APETAGEX")) bytes.push_back(uint8_t(c));
  appendLe32(bytes, 2000);
  appendLe32(bytes, uint32_t(items.size() + 32));
  appendLe32(bytes, count);
  appendLe32(bytes, 0);
  bytes.resize(bytes.size() + 8, 0);
  return bytes;
}

// An APEv2 tag of megabytes (a cover art item) after the last block: its
// items are read and stepped over by positioned reads, and the last block
// is found before it.
TEST(WavPack, LargeApeTagAtTheEnd) {
  const uint32_t coverSize = 2 << 20;
  std::string picture = std::string("front.png") + '\0' + "\x89PNG\r\n\x1A\n";
  picture.resize(coverSize, '\0');
  std::vector<uint8_t> items;
  appendApeItem(items, "Cover Art (Front)", 2, picture);
  appendApeItem(items, "Title", 0, "Far");
  MemoryFile file(wavPackWithApeTag(items, 2));
  MediaInfo info = analyzeMedia(file, kWavPackMetaSeek);
  ASSERT_EQ(info.container, "WavPack");
  EXPECT_NEAR(info.duration, 2.0, 0.001);
  EXPECT_TRUE(hasTag(info, "title", "Far"));
  EXPECT_EQ(info.cover.type, "PNG");
  EXPECT_EQ(info.cover.bytes, coverSize - 10);
}

// APEv2 item keys as ours, technical ones left out, and the front cover
// chosen among the cover items.
TEST(ApeTag, ItemKeysAsOursAndTheFrontCover) {
  std::vector<uint8_t> items;
  appendApeItem(items, "Cover Art (Back)", 2, std::string("back.png") + '\0' + "\x89PNG\r\n\x1A\n");
  appendApeItem(items, "Album Artist", 0, "Various");
  appendApeItem(items, "YEAR", 0, "1999");
  appendApeItem(items, "Tool Name", 0, "Encoder 1.0");
  appendApeItem(items, "Cover Art (Front)", 2, std::string("front.jpg") + '\0' + "\xFF\xD8\xFF\xE0");
  appendApeItem(items, "Conductor", 0, "C");
  MemoryFile file(wavPackWithApeTag(items, 6));
  MediaInfo info = analyzeMedia(file, kWavPackMetaSeek);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"album_artist", "Various"}, {"date", "1999"}, {"conductor", "C"}};
  EXPECT_EQ(info.tags, want);
  EXPECT_EQ(info.cover.type, "JPEG");
  EXPECT_EQ(info.cover.bytes, 4u);
}

// Every fixture, padded to a gigabyte, costs at most the read budget.
TEST(ReadBudget, GigabyteFilesReadAtMostOneMebibyte) {
  for (const auto& name : mediaFixtures()) {
    SCOPED_TRACE(name);
    auto bytes = fixture(name);
    std::vector<uint8_t> back(bytes.end() - std::min<size_t>(bytes.size(), 4096), bytes.end());
    SplicedFile file(bytes, 1ull << 30, back);
    analyzeMedia(file, kDelayMsec | kDelayPts | kDelaySamples | kWavPackMetaSeek);
    EXPECT_LE(file.total(), kReadBudget);
  }
}

TEST(Wav, GigabyteDataChunkGivesItsDuration) {
  auto bytes = fixture("wav-pcm16-mono.wav");
  const uint64_t size = 1ull << 30;
  // The data chunk is the last one: patch its size and the RIFF size.
  auto at = std::search(bytes.begin(), bytes.end(), "data", "data" + 4) - bytes.begin();
  uint32_t dataSize = static_cast<uint32_t>(size - at - 8);
  std::memcpy(&bytes[at + 4], &dataSize, 4);
  SplicedFile file(bytes, size);
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_NEAR(info.duration, dataSize / 16000.0, 0.001);
  EXPECT_FALSE(info.truncated);
}

std::vector<uint8_t> id3v2Tag(uint32_t bodySize) {
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(static_cast<uint8_t>(bodySize >> shift & 0x7F));
  tag.resize(10 + bodySize, 0);
  return tag;
}

TEST(Mp3, FirstFrameBeyondTheHeadWindowBehindALargeId3v2Tag) {
  auto audio = fixture("mp3-cbr-32k-no-xing.mp3");
  auto bytes = id3v2Tag(700 * 1024);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  MemoryFile file(bytes);
  MediaInfo info = analyzeMedia(file, 0);
  ASSERT_EQ(info.container, "MP3");
  EXPECT_NEAR(info.duration, 2.064, 0.01);
  ASSERT_EQ(info.streams.size(), 1u);
  EXPECT_EQ(info.streams[0].sampleRate, 22050u);
}

TEST(Wav, DataChunkLongerThanTheFileIsCut) {
  MemoryFile file(fixture("truncated-wav-mid-data.wav"));
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_TRUE(info.truncated);
  EXPECT_NEAR(info.duration, (5000 - 44) / 2 / 8000.0, 0.001);
}

TEST(Analyze, EmptyFileIsOpenedButUnknown) {
  MemoryFile file(std::vector<uint8_t>{});
  MediaInfo info = analyzeMedia(file, 0);
  EXPECT_TRUE(info.opened);
  EXPECT_FALSE(info.recognised);
}

}  // namespace
}  // namespace test
}  // namespace qrn
