// ASF headers built in memory: the object decoders, the tag and cover items,
// headers far larger than any window (a cover of megabytes before the
// streams), files whose data object or header claims more than the file
// holds, and the frame rate taken from the first data packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteWriter.h"
#include "PieceFile.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/formats/asf/DataPackets.h"
#include "core/formats/asf/Guid.h"
#include "core/formats/asf/Metadata.h"
#include "core/formats/asf/Objects.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kMiB = 1024 * 1024;
// Written by headerExtension as the first 16 bytes of the header extension's body, ahead of its
// reserved word and data size.
constexpr asf::Guid kExtensionReserved = asf::guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365");

// Wraps a body in an ASF object header: the 16-byte GUID, then an 8-byte little-endian size that
// also counts those 24 header bytes, so a 10-byte body is declared as 34.
Bytes object(const asf::Guid& id, const Bytes& body) {
  return ByteWriter().add(id.bytes, 16).le(body.size() + 24, 8).add(body).bytes;
}

// Strips the 24-byte object header again, because the object decoders tested below are handed only
// the body, starting at the first field after the size.
Bytes body(const Bytes& obj) { return Bytes(obj.begin() + 24, obj.end()); }

// After the 16-byte file ID come the file size, a creation date and packet count of 0, and both
// play and send duration as play100ns in 100 ns units. Then follow the preroll in milliseconds,
// the flags, minimum and maximum packet size (both packet) and a zero bitrate. The cases pass flag
// 2 for a file with a duration and 1 for a broadcast.
Bytes fileProperties(uint64_t play100ns, uint64_t prerollMs, uint32_t flags, uint64_t fileSize, uint32_t packet) {
  ByteWriter w;
  w.zeros(16).le(fileSize, 8).le(0, 8).le(0, 8).le(play100ns, 8).le(play100ns, 8).le(prerollMs, 8);
  w.le(flags, 4).le(packet, 4).le(packet, 4).le(0, 4);
  return object(asf::kFileProperties, w.bytes);
}

// Stream type GUID, a zero error-correction type, a zero time offset, the type-specific length, a
// zero error-correction length, the stream number in the 2-byte flags word and 4 reserved bytes:
// 54 fixed bytes before typeData.
Bytes streamProperties(const asf::Guid& type, uint32_t number, const Bytes& typeData) {
  ByteWriter w;
  w.add(type.bytes, 16).zeros(16).le(0, 8).le(typeData.size(), 4).le(0, 4).le(number, 2).le(0, 4);
  w.add(typeData);
  return object(asf::kStreamProperties, w.bytes);
}

Bytes audioStream(uint32_t number, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  ByteWriter f;
  // A WAVEFORMATEX whose byte rate and block alignment assume 2 bytes per sample whatever bits
  // says: 44100 Hz stereo gives 176400 and 4. The trailing extra-size word is 0.
  f.le(tag, 2).le(channels, 2).le(rate, 4).le(rate * channels * 2, 4).le(channels * 2, 2).le(bits, 2).le(0, 2);
  return streamProperties(asf::kAudioMedia, number, f.bytes);
}

Bytes videoStream(uint32_t number, const char* fourcc, uint32_t width, int32_t height) {
  ByteWriter f;
  // Encoded width and height, a reserved byte and the format data size 40, then a 40-byte bitmap
  // header whose height keeps its sign. So -360 marks a top-down picture while the outer height is
  // 360, and the 20 zero bytes after the fourcc close the bitmap header.
  f.le(width, 4).le(static_cast<uint32_t>(height < 0 ? -height : height), 4).le(2, 1).le(40, 2);
  f.le(40, 4).le(width, 4).le(static_cast<uint32_t>(height), 4).le(1, 2).le(24, 2).text(fourcc).zeros(20);
  return streamProperties(asf::kVideoMedia, number, f.bytes);
}

Bytes extendedStream(uint32_t number, uint16_t language, uint64_t timePerFrame, const Bytes& embedded = {}) {
  ByteWriter w;
  // Start and end time 0, a bitrate, six zero dwords and zero flags come first. Then the stream
  // number, the language index into the language list and the average time per frame in 100 ns
  // units: 400000 gives 40 ms, 25 frames a second.
  w.le(0, 8).le(0, 8).le(250000, 4).zeros(4 * 6).le(0, 4).le(number, 2).le(language, 2).le(timePerFrame, 8);
  // One stream name and one payload extension system before the embedded object.
  w.le(1, 2).le(1, 2);
  // The stream name: language index 0, a byte length of 4 and the two UTF-16 characters.
  w.le(0, 2).le(4, 2).utf16("ab");
  // The payload extension system: a zero GUID, the variable-size marker 0xFFFF and 3 bytes of
  // info, after which the embedded stream properties object, if any, follows.
  w.zeros(16).le(0xFFFF, 2).le(3, 4).zeros(3);
  w.add(embedded);
  return object(asf::kExtendedStreamProperties, w.bytes);
}

// Each entry is a length byte counting UTF-16 bytes (10 for en-us) and the text without a
// terminator; the language index given to extendedStream picks an entry by position.
Bytes languageList(const std::vector<std::string>& tags) {
  ByteWriter w;
  w.le(tags.size(), 2);
  for (const auto& t : tags) w.le(t.size() * 2, 1).utf16(t);
  return object(asf::kLanguageList, w.bytes);
}

Bytes headerExtension(const std::vector<Bytes>& objects) {
  ByteWriter inner;
  for (const auto& o : objects) inner.add(o);
  ByteWriter w;
  // Reserved GUID, reserved word 6, and the byte size of the inner objects, which follow directly.
  w.add(kExtensionReserved.bytes, 16).le(6, 2).le(inner.size(), 4).add(inner.bytes);
  return object(asf::kHeaderExtension, w.bytes);
}

// One metadata entry with its ASF data type: the cases use 0 for strings, 1 for byte arrays such
// as pictures, 2 for booleans and 3 for dwords.
struct Item {
  std::string name;
  uint16_t type;
  Bytes value;
};

// Zero-terminated UTF-16, matching the (size + 1) * 2 name lengths the writers below declare.
Bytes stringValue(const std::string& s) { return ByteWriter().utf16(s, true).bytes; }
Bytes dwordValue(uint32_t v) { return ByteWriter().le(v, 4).bytes; }
// WM/Picture: type, size, MIME type, description, data.
Bytes pictureValue(uint8_t type, const Bytes& magic, size_t size) {
  ByteWriter w;
  // The MIME type is always image/x, so the cover type the tests expect (PNG, JPEG) has to come
  // from the magic bytes. size must be at least magic.size(), and the rest is zeros.
  w.le(type, 1).le(size, 4).utf16("image/x", true).utf16("", true).add(magic).zeros(size - magic.size());
  return w.bytes;
}

Bytes extendedContent(const std::vector<Item>& items) {
  ByteWriter w;
  w.le(items.size(), 2);
  for (const auto& i : items) {
    // The value length is a word here, so large values such as a cover of megabytes go into the
    // metadata library, whose length is a dword.
    w.le((i.name.size() + 1) * 2, 2).utf16(i.name, true).le(i.type, 2).le(i.value.size(), 2).add(i.value);
  }
  return object(asf::kExtendedContentDescription, w.bytes);
}

Bytes metadataLibrary(const std::vector<Item>& items, uint16_t stream = 0) {
  ByteWriter w;
  w.le(items.size(), 2);
  for (const auto& i : items) {
    // Reserved language index 0, stream number, name length, type and a dword value length, then
    // the name and the value.
    w.le(0, 2).le(stream, 2).le((i.name.size() + 1) * 2, 2).le(i.type, 2).le(i.value.size(), 4);
    w.utf16(i.name, true).add(i.value);
  }
  return object(asf::kMetadataLibrary, w.bytes);
}

Bytes contentDescription(const std::string& title, const std::string& author) {
  ByteWriter w;
  // Five length words (title, author and three left empty), then the strings without terminators.
  w.le(title.size() * 2, 2).le(author.size() * 2, 2).le(0, 2).le(0, 2).le(0, 2).utf16(title).utf16(author);
  return object(asf::kContentDescription, w.bytes);
}

Bytes header(const std::vector<Bytes>& objects) {
  ByteWriter inner;
  for (const auto& o : objects) inner.add(o);
  ByteWriter w;
  // The size is the inner objects plus 30: the 24-byte object header, the 4-byte object count and
  // two reserved bytes.
  w.add(asf::kHeaderObject.bytes, 16).le(inner.size() + 30, 8).le(objects.size(), 4).le(1, 1).le(2, 1);
  return w.add(inner.bytes).bytes;
}

Bytes dataObjectHeader(uint64_t size) {
  // Only the 50 fixed bytes of the data object: GUID, declared size, file ID, a packet count of 0
  // and the reserved word. Packets, when wanted, are appended by the caller.
  return ByteWriter().add(asf::kDataObject.bytes, 16).le(size, 8).zeros(16).le(0, 8).le(0x0101, 2).bytes;
}

const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0};

// Play duration is in 100 ns units and preroll in ms: 41,000,000 is 4.1 s, and less 3.1 s leaves
// 1.0. A result of -1 stands for no duration.
TEST(AsfObjects, PlayDurationLessPreroll) {
  const struct {
    const char* name;
    uint64_t play100ns, prerollMs;
    uint32_t flags;
    double want;
  } cases[] = {
      {"one second after 3.1 s of preroll", 41'000'000, 3100, 2, 1.0},
      {"no preroll", 25'000'000, 0, 2, 2.5},
      {"a broadcast has no duration", 41'000'000, 3100, 1, -1},
      {"preroll longer than the play", 10'000'000, 3100, 2, -1},
      {"play duration 0", 0, 0, 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // File size 1000 and packet size 3200 play no part in the duration.
    Bytes b = body(fileProperties(c.play100ns, c.prerollMs, c.flags, 1000, 3200));
    asf::FileProperties fp;
    ASSERT_TRUE(asf::readFileProperties(ByteReader(b.data(), b.size()), fp));
    EXPECT_DOUBLE_EQ(fp.duration(), c.want);
  }
}

TEST(AsfObjects, StreamCodecsAndFigures) {
  const struct {
    const char* name;
    Bytes object;
    StreamKind kind;
    const char* codec;
    bool named;
    uint32_t rateOrWidth, channelsOrHeight, bits;
  } cases[] = {
      {"WMA v1", audioStream(1, 0x0160, 2, 44100, 16), StreamKind::Audio, "WMA v1", true, 44100, 2, 0},
      {"WMA", audioStream(1, 0x0161, 1, 22050, 16), StreamKind::Audio, "WMA", true, 22050, 1, 0},
      {"WMA Pro", audioStream(2, 0x0162, 6, 48000, 24), StreamKind::Audio, "WMA Pro", true, 48000, 6, 0},
      {"WMA Lossless", audioStream(2, 0x0163, 2, 44100, 16), StreamKind::Audio, "WMA Lossless", true, 44100, 2, 0},
      {"WMA Voice", audioStream(2, 0x000A, 1, 16000, 16), StreamKind::Audio, "WMA Voice", true, 16000, 1, 0},
      {"PCM keeps its depth", audioStream(2, 0x0001, 2, 8000, 16), StreamKind::Audio, "PCM", true, 8000, 2, 16},
      {"an unknown tag is shown by its code", audioStream(2, 0x1234, 2, 8000, 16), StreamKind::Audio,
       "format 0x1234", false, 8000, 2, 0},
      {"WMV1 is WMV7", videoStream(1, "WMV1", 320, 240), StreamKind::Video, "WMV7", true, 320, 240, 0},
      {"WMV2 is WMV8", videoStream(1, "WMV2", 320, 240), StreamKind::Video, "WMV8", true, 320, 240, 0},
      {"WMV3 is WMV9", videoStream(1, "WMV3", 1280, 720), StreamKind::Video, "WMV9", true, 1280, 720, 0},
      {"WVC1 is VC-1", videoStream(1, "WVC1", 1920, 1080), StreamKind::Video, "VC-1", true, 1920, 1080, 0},
      {"WMVA is VC-1", videoStream(1, "WMVA", 720, 480), StreamKind::Video, "VC-1", true, 720, 480, 0},
      {"MS MPEG-4 v3", videoStream(1, "MP43", 320, 240), StreamKind::Video, "MS MPEG-4 v3", true, 320, 240, 0},
      {"a top-down picture", videoStream(1, "H264", 640, -360), StreamKind::Video, "H.264", true, 640, 360, 0},
      {"an unknown fourcc", videoStream(1, "ABCD", 64, 48), StreamKind::Video, "ABCD", false, 64, 48, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = body(c.object);
    asf::StreamProperties sp;
    ASSERT_TRUE(asf::readStreamProperties(ByteReader(b.data(), b.size()), sp));
    EXPECT_EQ(sp.stream.kind, c.kind);
    EXPECT_EQ(sp.stream.codec, c.codec);
    EXPECT_EQ(sp.codecNamed, c.named);
    bool video = c.kind == StreamKind::Video;
    // Video cases compare width and height, and audio cases rate and channels, in the same two
    // columns.
    EXPECT_EQ(video ? sp.stream.width : sp.stream.sampleRate, c.rateOrWidth);
    EXPECT_EQ(video ? sp.stream.height : sp.stream.channels, c.channelsOrHeight);
    // Only PCM reports a bit depth; the other codecs expect 0 though the stream declares 16 or 24.
    EXPECT_EQ(sp.stream.bitDepth, c.bits);
  }
}

TEST(AsfObjects, ExtendedStreamPropertiesWithAnEmbeddedStream) {
  Bytes embedded = videoStream(3, "WMV3", 640, 480);
  Bytes b = body(extendedStream(3, 1, 333667, embedded));
  asf::ExtendedStreamProperties e;
  ASSERT_TRUE(asf::readExtendedStreamProperties(ByteReader(b.data(), b.size()), e));
  EXPECT_EQ(e.number, 3u);
  EXPECT_EQ(e.languageIndex, 1u);
  EXPECT_EQ(e.avgTimePerFrame, 333667u);
  ASSERT_TRUE(e.hasStreamProperties);
  EXPECT_EQ(e.streamProperties.stream.codec, "WMV9");
  EXPECT_EQ(e.streamProperties.stream.width, 640u);
  // Cut anywhere, the embedded stream counts only once its object header and
  // fixed fields (with the stream number) are there.
  const size_t needed = b.size() - embedded.size() + 24 + 54;
  for (size_t n = 0; n < b.size(); ++n) {
    SCOPED_TRACE(n);
    asf::ExtendedStreamProperties cut;
    // The result is ignored: a cut object may fail, but what was read must not report the embedded
    // stream before its fixed fields are present.
    asf::readExtendedStreamProperties(ByteReader(b.data(), n), cut);
    EXPECT_EQ(cut.hasStreamProperties, n >= needed);
  }
}

MediaInfo analyzeBytes(const Bytes& bytes, uint64_t size, uint64_t* read = nullptr) {
  // The PieceFile reports size as its length while holding only bytes from offset 0; total() then
  // tells how much the analysis read.
  PieceFile file({{0, bytes}}, size);
  MediaInfo info = analyzeMedia(file, 0);
  if (read) *read = file.total();
  return info;
}

TEST(AsfMetadata, ItemsBecomeTagsAndCover) {
  const struct {
    const char* name;
    std::vector<Item> items;
    std::vector<std::pair<std::string, std::string>> want;
    const char* cover;
    uint64_t coverBytes;
  } cases[] = {
      {"names fold into the vocabulary, numbers as text",
       {{"WM/AlbumTitle", 0, stringValue("Album")}, {"WM/TrackNumber", 3, dwordValue(7)},
        {"WM/Year", 0, stringValue("1999")}, {"WM/Publisher", 0, stringValue("Label")}},
       {{"album", "Album"}, {"track", "7"}, {"date", "1999"}, {"publisher", "Label"}}, "", 0},
      {"WM/Track counts from zero and yields to WM/TrackNumber",
       {{"WM/Track", 3, dwordValue(4)}}, {{"track", "5"}}, "", 0},
      {"WM/TrackNumber wins over WM/Track",
       {{"WM/Track", 3, dwordValue(4)}, {"WM/TrackNumber", 0, stringValue("2")}}, {{"track", "2"}}, "", 0},
      {"technical items and booleans are left out",
       {{"WM/ToolName", 0, stringValue("Encoder")}, {"WMFSDKVersion", 0, stringValue("12")},
        {"IsVBR", 2, dwordValue(1)}, {"WM/MediaClassPrimaryID", 6, Bytes(16, 1)},
        {"WM/MediaStationName", 0, stringValue("TV 1")}, {"WM/EncodingTime", 4, Bytes(8, 1)}},
       {}, "", 0},
      {"the content description's names as items",
       {{"Author", 0, stringValue("Band")}, {"Description", 0, stringValue("Notes")},
        {"WM/AlbumArtist", 0, stringValue("Various")}},
       {{"artist", "Band"}, {"comment", "Notes"}, {"album_artist", "Various"}}, "", 0},
      {"a front cover wins over an earlier picture",
       {{"WM/Picture", 1, pictureValue(0, kPng, 100)}, {"WM/Picture", 1, pictureValue(3, kJpeg, 200)}},
       {}, "JPEG", 200},
      {"a picture whose size exceeds its item is skipped",
       {{"WM/Picture", 1, [] { Bytes v = pictureValue(3, kJpeg, 50); v[1] = 0xFF; return v; }()}}, {}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One second, one WMA stream and the items, with no data object after the header. Tags are
    // compared as an ordered list, so their order matters too.
    Bytes h = header({fileProperties(10'000'000, 0, 2, 0, 0), audioStream(1, 0x161, 1, 22050, 16),
                      extendedContent(c.items)});
    MediaInfo info = analyzeBytes(h, h.size());
    EXPECT_EQ(info.tags, c.want);
    EXPECT_EQ(info.cover.type, c.cover);
    EXPECT_EQ(info.cover.bytes, c.coverBytes);
  }
}

// A header of megabytes (a cover in the metadata library ahead of the
// streams) in front of a data object of gigabytes: the header is walked by
// its objects, the picture stepped over.
struct Layout {
  const char* name;
  uint64_t pictureBytes;   // in the metadata library, before the streams
  uint64_t dataSize;       // the data object's declared size
  uint64_t fileSize;       // 0: header plus data object
  bool headerCut;          // the file ends inside the header
  bool truncated;
};

class AsfLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(AsfLayout, StreamsTagsAndCoverWithinTheReadBudget) {
  const Layout& c = GetParam();
  Bytes h = header({
      fileProperties(36'000'000'000 + 31'000'000, 3100, 2, 0, 3200),
      headerExtension({metadataLibrary({{"WM/Picture", 1, pictureValue(3, kPng, c.pictureBytes)},
                                        {"WM/Composer", 0, stringValue("Someone")}}),
                       languageList({"en-us", "ja-jp"}), extendedStream(1, 0, 400000),
                       extendedStream(2, 1, 0)}),
      contentDescription("Long film", "Director"),
      videoStream(1, "WVC1", 1280, 720),
      audioStream(2, 0x162, 6, 48000, 24),
  });
  uint64_t headerSize = h.size();
  // Cutting 200 bytes takes the 96-byte audio stream and most of the 129-byte video stream. The
  // metadata library and content description stay whole, which is why composer and cover are still
  // checked below.
  if (c.headerCut) h.resize(h.size() - 200);
  Bytes data = dataObjectHeader(c.dataSize);
  // A cut file ends where the cut header ends; otherwise a fileSize of 0 means header plus the
  // declared data object.
  uint64_t size = c.headerCut ? h.size() : c.fileSize ? c.fileSize : headerSize + c.dataSize;
  // The data object stays at the uncut header's end.
  PieceFile file({{0, h}, {headerSize, data}}, size);
  MediaInfo info = analyzeMedia(file, 0);
  // The read budget is 256 KiB while the cover reaches 3 MiB, so the picture has to be stepped
  // over rather than read.
  EXPECT_LE(file.total(), 256 * 1024u);
  ASSERT_TRUE(info.recognised);
  EXPECT_EQ(info.container, "ASF");
  // 36,031,000,000 × 100 ns is 3603.1 s, and less the 3.1 s preroll that leaves 3600 s.
  EXPECT_NEAR(info.duration, 3600.0, 1e-6);
  EXPECT_EQ(info.truncated, c.truncated);
  EXPECT_EQ(tagOf(info, "composer"), "Someone");
  EXPECT_EQ(info.cover.type, "PNG");
  EXPECT_EQ(info.cover.bytes, c.pictureBytes);
  if (c.headerCut) return;
  EXPECT_EQ(tagOf(info, "title"), "Long film");
  EXPECT_EQ(tagOf(info, "artist"), "Director");
  ASSERT_EQ(info.streams.size(), 2u);
  EXPECT_EQ(info.streams[0].codec, "VC-1");
  // From extendedStream(1, 0, 400000): 10,000,000 / 400,000 = 25.
  EXPECT_DOUBLE_EQ(info.streams[0].frameRate, 25.0);
  // Language index 0 is en-us for stream 1 and index 1 is ja-jp for stream 2; both are reported as
  // three-letter codes.
  EXPECT_EQ(info.streams[0].language, "eng");
  EXPECT_EQ(info.streams[1].codec, "WMA Pro");
  EXPECT_EQ(info.streams[1].channels, 6u);
  EXPECT_EQ(info.streams[1].language, "jpn");
}

// dataObjectLongerThanTheFile declares 100 MiB in a 50 MiB file, and fileEndsInsideTheHeader cuts
// the header; both are expected to be marked truncated.
INSTANTIATE_TEST_SUITE_P(
    Headers, AsfLayout,
    ::testing::Values(Layout{"coverOf3MiBAndA5GiBDataObject", 3 * kMiB, 5 * 1024 * kMiB, 0, false, false},
                      Layout{"smallCoverAndAShortDataObject", 1000, 100 * kMiB, 0, false, false},
                      Layout{"dataObjectLongerThanTheFile", 1000, 100 * kMiB, 50 * kMiB, false, true},
                      Layout{"fileEndsInsideTheHeader", 2 * kMiB, 100 * kMiB, 0, true, true}),
    [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

// Data packets (error correction, payload parsing information, payloads)
// built for the presentation times their payloads carry.
Bytes packet(bool multiple, const std::vector<std::pair<uint8_t, uint32_t>>& payloads, size_t size,
             bool compressed = false) {
  ByteWriter w;
  w.le(0x82, 1).le(0, 2);                     // error correction: two bytes
  // Length type flags: multiple payloads, padding length as a word.
  w.le((multiple ? 1 : 0) | 0x10, 1);
  // Property flags: replicated data length, offset and object number as
  // bytes, stream number as a byte.
  w.le(0x55, 1);
  // The padding length is unknown until the payloads are written, so its word is patched at this
  // offset once the packet is complete.
  size_t paddingAt = w.size();
  w.le(0, 2).le(0, 4).le(0, 2);               // padding, send time, duration
  // The count sits in the low bits, so three payloads give the byte 0x83.
  if (multiple) w.le(0x80 | payloads.size(), 1);  // payload lengths as words
  uint8_t object = 0;
  for (const auto& [stream, time] : payloads) {
    // The stream number carries 0x80 as the key frame bit, so 0x81 belongs to stream 1; the media
    // object number grows with each payload.
    w.le(stream, 1).le(object++, 1);
    if (compressed) {
      // Compressed: the offset field holds the time; a delta and sub-payloads.
      w.le(time, 1).le(1, 1).le(40, 1);
      // Two sub-payloads of 3 bytes each, so the times come out as 100 and 100 + 40 = 140.
      Bytes subs = ByteWriter().le(3, 1).zeros(3).le(3, 1).zeros(3).bytes;
      if (multiple) w.le(subs.size(), 2);
      w.add(subs);
      continue;
    }
    // Offset 0 and 8 bytes of replicated data holding the object size 100 and the presentation
    // time; for multiple payloads a length of 4 follows, then the 4 payload bytes.
    w.le(0, 1).le(8, 1).le(100, 4).le(time, 4);
    if (multiple) w.le(4, 2);
    w.zeros(4);
  }
  // size must exceed what was written. The padding length is stored little-endian in the word
  // reserved above, then the padding itself follows.
  size_t padding = size - w.size();
  w.bytes[paddingAt] = static_cast<uint8_t>(padding);
  w.bytes[paddingAt + 1] = static_cast<uint8_t>(padding >> 8);
  w.zeros(padding);
  return w.bytes;
}

TEST(AsfDataPackets, PresentationTimesOfOneStream) {
  const struct {
    const char* name;
    Bytes packet;
    std::vector<int64_t> want;
  } cases[] = {
      {"single payload", packet(false, {{0x81, 3140}}, 200), {3140}},
      {"payloads of two streams", packet(true, {{1, 3100}, {2, 3000}, {0x81, 3180}}, 200), {3100, 3180}},
      {"another stream only", packet(true, {{2, 3000}}, 200), {}},
      {"compressed sub-payloads spaced by their delta", packet(true, {{1, 100}}, 200, true), {100, 140}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> times;
    // Only payloads of stream 1 count, with or without the key frame bit; stream 2 payloads yield
    // nothing.
    asf::packetPresentationTimes(ByteReader(c.packet.data(), c.packet.size()), 1, times);
    EXPECT_EQ(times, c.want);
    // Cut short, a packet yields at most what it holds.
    for (size_t n = 0; n < c.packet.size(); ++n) {
      std::vector<int64_t> some;
      asf::packetPresentationTimes(ByteReader(c.packet.data(), n), 1, some);
      EXPECT_LE(some.size(), c.want.size());
    }
  }
}

// A video stream without an average time per frame takes its rate from the
// first data packets, and reads no more than their start; the data object may
// give its size or 0 (written live).
TEST(AsfDataPackets, FrameRateFromTheFirstPacketsOfALongFile) {
  const uint32_t packetSize = 256;
  const uint64_t size = 8 * 1024 * kMiB;
  // 600,031,000,000 × 100 ns less the 3.1 s preroll is 60000 s, and the packet size 256 matches
  // the packets below. The video stream has no extended stream properties, so no time per frame is
  // declared.
  Bytes h = header({fileProperties(600'000'000'000 + 31'000'000, 3100, 2, 0, packetSize),
                    videoStream(1, "WMV2", 320, 240), audioStream(2, 0x161, 2, 44100, 16)});
  // The data object declares either exactly the rest of the 8 GiB file or 0.
  for (uint64_t dataSize : {size - h.size(), uint64_t(0)}) {
    SCOPED_TRACE(dataSize);
    ByteWriter file;
    file.add(h).add(dataObjectHeader(dataSize));
    for (uint32_t i = 0; i < 40; ++i)
      file.add(packet(true, {{0x81, 3100 + 40 * i}, {2, 3100 + 23 * i}}, packetSize));
    uint64_t read = 0;
    MediaInfo info = analyzeBytes(file.bytes, size, &read);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_DOUBLE_EQ(info.streams[0].frameRate, 25.0);
    EXPECT_NEAR(info.duration, 60000.0, 1e-6);
    EXPECT_FALSE(info.truncated);
    // Only about 12 KiB of the 8 GiB file exist in memory, and the reads must stay within 128 KiB.
    EXPECT_LE(read, 128 * 1024u);
  }
}

}  // namespace
}  // namespace qrn::test
