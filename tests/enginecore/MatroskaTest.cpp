// Matroska and WebM layouts built in memory: unknown-size segments and
// clusters (live recordings), display sizes, timecode scales, frame rates
// from block times, and sizes that point past the data; top-level elements
// far from the start (gigabyte files built of pieces), tags and their
// targets, track labels, chapters and attached covers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "MediaFiles.h"
#include "PieceFile.h"
#include "TestBytes.h"
#include "core/Analyze.h"

namespace qrn::test {
namespace {

// All ones; el() turns this into the EBML unknown-size value, which is the 0x01 length byte
// followed by seven 0xFF bytes.
constexpr uint64_t kUnknownSize = ~0ull;

// Writes the ID big-endian with its leading zero bytes dropped, so 0x1A45DFA3 gives four bytes and
// 0xAE gives one. A zero byte after the first nonzero one is kept, and an ID of 0 gives no bytes
// at all.
Bytes idBytes(uint32_t id) {
  Bytes b;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (id >> shift || !b.empty()) b.push_back(static_cast<uint8_t>(id >> shift));
  return b;
}

// An element with an 8-byte size field (all ones: unknown size).
Bytes el(uint32_t id, const Bytes& body, uint64_t size) {
  Bytes b = idBytes(id);
  // The 0x01 byte marks an 8-byte size field, which leaves 7 bytes for the value. Writing every
  // size at this length keeps each header the same length whatever the size turns out to be.
  b.push_back(0x01);
  uint64_t v = size == kUnknownSize ? 0x00FFFFFFFFFFFFFFull : size;
  // Writes seven bytes, highest first, so only the low 56 bits of size get in. The body follows
  // whatever size says, so a caller can declare more bytes than it supplies, as the bulky elements
  // and the damaged sizes do.
  for (int shift = 48; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// The size is taken from the body itself.
Bytes el(uint32_t id, const Bytes& body) { return el(id, body, body.size()); }
// The children are joined in the order given into one body.
Bytes el(uint32_t id, std::initializer_list<Bytes> children) {
  Bytes body;
  for (const auto& c : children) body.insert(body.end(), c.begin(), c.end());
  return el(id, body);
}
// Always eight bytes, big-endian, whatever the value. An element built with 0 therefore has the
// same length as one built later with the real value, and the SeekHead probes below rely on this.
Bytes uintEl(uint32_t id, uint64_t v) {
  Bytes b;
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  return el(id, b);
}
// The double's IEEE bits are copied out with memcpy and written big-endian in eight bytes.
Bytes floatEl(uint32_t id, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Bytes b;
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(bits >> shift));
  return el(id, b);
}
// The string goes in without its terminating zero.
Bytes strEl(uint32_t id, const char* s) { return el(id, Bytes(s, s + std::strlen(s))); }
// A block on track 1 (0x81 is the one-byte EBML number 1), at a signed 16-bit time relative to its
// cluster, then a flags byte and two bytes of payload.
Bytes block(int16_t time) {
  return el(0xA3, Bytes{0x81, static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time), 0x80, 0, 0});
}

// The doc type string is what the analyser tells WebM from Matroska by, as the foreign-doc-type
// case shows.
Bytes header(const char* docType) { return el(0x1A45DFA3, {uintEl(0x4286, 1), strEl(0x4282, docType)}); }
// The scale is nanoseconds per tick and the duration is in ticks, so a scale of 1000000 (1 ms)
// with a duration of 2000.0 means 2 s.
Bytes info(uint64_t scale, double duration) { return el(0x1549A966, {uintEl(0x2AD7B1, scale), floatEl(0x4489, duration)}); }
Bytes tracks(std::initializer_list<Bytes> entries) { return el(0x1654AE6B, entries); }
// A video track entry carrying the codec string, with extra track fields spliced in before the
// video element that holds videoFields.
Bytes video(const char* codec, Bytes extra, Bytes videoFields) {
  return el(0xAE, {uintEl(0xD7, 1), uintEl(0x83, 1), strEl(0x86, codec), extra, el(0xE0, videoFields)});
}

// One expected analysis: container name, duration in seconds, codec label, pixel size, display
// aspect ratio as a reduced fraction, and frame rate.
struct Case {
  const char* name;
  Bytes file;
  const char* container;
  double duration;
  const char* codec;
  uint32_t width, height, darNum, darDen;
  double frameRate;
};

// Case one has blocks at 0, 80, 40 and 120 ms, which sort to a 40 ms spacing, so 25 fps, and
// 320x240 reduces to 4:3. Case two has a default duration of 33366666 ns, so 29.97 fps. Case three
// uses 100000 ns ticks, so 5000 ticks are 0.5 s; 40000000 ns gives 25 fps, and 720x576 with no
// display size reduces to 5:4.
TEST(Matroska, LayoutsAndFields) {
  const Case cases[] = {
      {"unknown-size segment and cluster; rate from block times",
       cat({header("webm"),
            el(0x18538067,
               cat({info(1000000, 2000.0), tracks({video("V_VP9", {}, cat({uintEl(0xB0, 320), uintEl(0xBA, 240)}))}),
                    el(0x1F43B675, cat({uintEl(0xE7, 0), block(0), block(80), block(40), block(120)}), kUnknownSize)}),
               kUnknownSize)}),
       "WebM", 2.0, "VP9", 320, 240, 4, 3, 25.0},
      {"display size in aspect units; default duration",
       cat({header("matroska"),
            el(0x18538067, {info(1000000, 1000.0),
                            tracks({video("V_MPEG4/ISO/AVC", uintEl(0x23E383, 33366666),
                                          cat({uintEl(0xB0, 160), uintEl(0xBA, 120), uintEl(0x54B0, 16),
                                               uintEl(0x54BA, 9), uintEl(0x54B2, 3)}))})})}),
       "Matroska", 1.0, "H.264", 160, 120, 16, 9, 29.97},
      {"timecode scale of 100 us",
       cat({header("matroska"),
            el(0x18538067, {info(100000, 5000.0), tracks({video("V_MPEG2", uintEl(0x23E383, 40000000),
                                                                 cat({uintEl(0xB0, 720), uintEl(0xBA, 576)}))})})}),
       "Matroska", 0.5, "MPEG-2 Video", 720, 576, 5, 4, 25.0},
  };
  // Each file is analysed from offset 0, and SCOPED_TRACE names the failing case. Durations must
  // agree within 1e-6 s and frame rates within 0.01.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_TRUE(mi.recognised);
    EXPECT_EQ(mi.container, c.container);
    EXPECT_NEAR(mi.duration, c.duration, 1e-6);
    ASSERT_EQ(mi.streams.size(), 1u);
    const StreamInfo& s = mi.streams[0];
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.darNum, c.darNum);
    EXPECT_EQ(s.darDen, c.darDen);
    EXPECT_NEAR(s.frameRate, c.frameRate, 0.01);
  }
}

// A block of a track at a time relative to its cluster, with a payload.
Bytes blockOf(uint8_t track, int16_t time, Bytes payload = {0, 0}) {
  // The header is 0x80|track as a one-byte EBML number (so tracks 1 to 127), then the time
  // big-endian, then a flags byte, with the payload after it.
  return el(0xA3, cat({Bytes{uint8_t(0x80 | track), static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time), 0x80},
                       payload}));
}

// Files written live state no Duration: the length is where the last
// cluster's last block ends, the cluster found from the end by its ID and
// told from look-alikes by its children.
TEST(Matroska, LengthFromTheLastClusterWhenNoDuration) {
  // Info with a 1 ms timecode scale and no Duration.
  Bytes noDuration = el(0x1549A966, {uintEl(0x2AD7B1, 1000000)});
  // Video on track 1 has a default duration of 40000000 ns, 40 ms per frame. The audio on track 2
  // has none.
  Bytes videoTrack = video("V_VP8", uintEl(0x23E383, 40000000), cat({uintEl(0xB0, 64), uintEl(0xBA, 48)}));
  Bytes audioTrack = el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 2), strEl(0x86, "A_OPUS"),
                               el(0xE1, {floatEl(0xB5, 48000.0), uintEl(0x9F, 1)})});
  // The first cluster, at time 0 with one block per track, is the same in every case. Only the
  // last cluster and what follows it vary.
  Bytes first = el(0x1F43B675, cat({uintEl(0xE7, 0), blockOf(1, 0), blockOf(2, 0)}), kUnknownSize);
  // Puts the shared Info, Tracks and first cluster, then the given last cluster and anything after
  // it, into an unknown-size webm segment.
  auto live = [&](const Bytes& last, const Bytes& after = {}) {
    return cat({header("webm"), el(0x18538067, cat({noDuration, tracks({videoTrack, audioTrack}), first, last, after}),
                                   kUnknownSize)});
  };
  // The cluster ID followed by a one-byte size, put into block payloads. A search from the end of
  // the data meets these bytes before the real cluster's ID.
  Bytes lookAlike = {0x1F, 0x43, 0xB6, 0x75, 0x81, 0x00};
  // An empty Cues element, placed after the last cluster.
  Bytes cues = el(0x1C53BB6B, Bytes{});
  struct LiveCase {
    const char* name;
    Bytes file;
    double duration;
  };
  // Tracing each case: 1000 + last video block at 80 + 40 ms default = 1.12 s. Then 2000 + 120 +
  // the 20 ms audio spacing between 100 and 120 = 2.14 s. Then 3000 + block time 10 + block
  // duration 500 = 3.51 s. Finally 4000 + 40 + 40 = 4.08 s.
  const LiveCase cases[] = {
      {"video frame from the default duration",
       live(el(0x1F43B675, cat({uintEl(0xE7, 1000), blockOf(1, 0), blockOf(2, 20), blockOf(1, 80)}), kUnknownSize)),
       1.12},
      {"audio without a default: the spacing of its last blocks",
       live(el(0x1F43B675, cat({uintEl(0xE7, 2000), blockOf(1, 0), blockOf(2, 100), blockOf(2, 120)}), kUnknownSize)),
       2.14},
      {"block duration; CRC-32 before the time code; Cues after",
       live(el(0x1F43B675, cat({el(0xBF, Bytes{1, 2, 3, 4}), uintEl(0xE7, 3000),
                                el(0xA0, {el(0xA1, Bytes{0x82, 0, 10, 0x80, 0}), uintEl(0x9B, 500)})})),
            cues),
       3.51},
      {"the cluster ID inside a block's data",
       live(el(0x1F43B675, cat({uintEl(0xE7, 4000), blockOf(1, 0, lookAlike), blockOf(1, 40, lookAlike)}),
               kUnknownSize)),
       4.08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo mi = analyzeMedia(file, 0);
    EXPECT_NEAR(mi.duration, c.duration, 1e-6);
    // Besides the length, nothing may be reported as left out of these files.
    EXPECT_TRUE(mi.leftOut.empty());
  }
  // Cut inside the last block: it ends where its time code puts it.
  Bytes whole = live(el(0x1F43B675, cat({uintEl(0xE7, 1000), blockOf(1, 0), blockOf(1, 40, Bytes(100, 0))})));
  MemoryFile cut(Bytes(whole.begin(), whole.end() - 50));
  EXPECT_NEAR(analyzeMedia(cut, 0).duration, 1.08, 1e-6);
}

// The AudioSpecificConfig (LC, 48 kHz, 5.1) agrees with the Audio element.
TEST(Matroska, AudioTrackFields) {
  // An AAC entry whose Audio element says 6 channels, 16 bits and 48 kHz, beside a two-byte
  // CodecPrivate that the analyser reads for the codec label.
  Bytes entry = el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 2), strEl(0x86, "A_AAC"), el(0x63A2, Bytes{0x11, 0xB0}),
                          el(0xE1, {floatEl(0xB5, 48000.0), uintEl(0x9F, 6), uintEl(0x6264, 16)})});
  MemoryFile file(cat({header("matroska"), el(0x18538067, {info(1000000, 10.0), tracks({entry})})}));
  MediaInfo mi = analyzeMedia(file, 0);
  ASSERT_EQ(mi.streams.size(), 1u);
  EXPECT_EQ(mi.streams[0].kind, StreamKind::Audio);
  EXPECT_EQ(mi.streams[0].codec, "AAC LC");
  EXPECT_EQ(mi.streams[0].sampleRate, 48000u);
  EXPECT_EQ(mi.streams[0].channels, 6u);
  EXPECT_EQ(mi.streams[0].bitDepth, 0u);  // not a sample format of a lossy codec
}

// Sizes beyond the data and foreign doc types: partial results or a refusal,
// never a read outside the data.
TEST(Matroska, DamagedSizesAndForeignDocTypes) {
  // A video track entry whose declared size, just short of the unknown-size value, runs far past
  // the few bytes that actually follow it.
  Bytes huge = el(0xAE, cat({uintEl(0xD7, 1), uintEl(0x83, 1), strEl(0x86, "V_VP8")}), 0x00FFFFFFFFFFFF00ull);
  // Each case states whether the file still counts as WebM and, when it does, how many streams
  // must be found.
  const struct {
    const char* name;
    Bytes file;
    bool matroska;
    size_t streams;
  } cases[] = {
      {"track entry larger than the file", cat({header("webm"), el(0x18538067, {info(1000000, 1.0), tracks({huge})})}),
       true, 1},
      {"segment larger than the file",
       cat({header("webm"), el(0x18538067, info(1000000, 1.0), 0x00FFFFFFFFFFFF00ull)}), true, 0},
      // Unknown size is only legal for segments and clusters; the list is
      // still read up to the end of the data.
      {"unknown size on a track list", cat({header("webm"), el(0x18538067, {el(0x1654AE6B, huge, kUnknownSize)})}),
       true, 1},
      {"foreign doc type", cat({header("notmkv"), el(0x18538067, {info(1000000, 1.0)})}), false, 0},
  };
  // Every case but the foreign doc type must still count as WebM. The stream count then shows what
  // was read from the damaged layout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaInfo mi = analyzeMedia(file, 0);
    EXPECT_EQ(mi.container == "WebM", c.matroska);
    if (c.matroska) EXPECT_EQ(mi.streams.size(), c.streams);
  }
}

// Durations a damaged Info gives (a tiny or huge float) stay unknown rather
// than feeding a bit rate or a clock of absurd size.
TEST(Matroska, ImplausibleDurationsStayUnknown) {
  // Durations in 1 ms ticks: a tiny positive value, a negative one and a huge one. Each must leave
  // the duration negative, meaning unknown, while the file is still recognised.
  for (double duration : {1e-30, -5.0, 1e30}) {
    SCOPED_TRACE(duration);
    MemoryFile file(cat({header("webm"), el(0x18538067, {info(1000000, duration)})}));
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_TRUE(mi.recognised);
    EXPECT_LT(mi.duration, 0);
  }
}


// Element IDs of the layouts below.
constexpr uint32_t kSegment = 0x18538067, kSeekHead = 0x114D9B74, kInfo = 0x1549A966, kTracks = 0x1654AE6B,
                   kCluster = 0x1F43B675, kTags = 0x1254C367, kChapters = 0x1043A770, kAttachments = 0x1941A469,
                   kVoid = 0xEC;
// Header of an element with an 8-byte size field: the ID and 8 bytes.
size_t headerSize(uint32_t id) { return idBytes(id).size() + 8; }

// Writes one Seek per pair, holding the target ID's bytes and its position counted from the start
// of the segment's body, as the gigabyte case checks. Because uintEl is fixed-size, a SeekHead
// built with zero positions already has its final size.
Bytes seekHead(std::initializer_list<std::pair<uint32_t, uint64_t>> entries) {
  Bytes body;
  for (const auto& [id, pos] : entries) {
    Bytes seek = el(0x4DBB, {el(0x53AB, idBytes(id)), uintEl(0x53AC, pos)});
    body.insert(body.end(), seek.begin(), seek.end());
  }
  return el(kSeekHead, body);
}
// An Opus track at 48 kHz with 2 channels, numbered as given. The extra fields go before the Audio
// element.
Bytes audioEntry(uint64_t number, Bytes extra = {}) {
  return el(0xAE, {uintEl(0xD7, number), uintEl(0x83, 2), strEl(0x86, "A_OPUS"), extra,
                   el(0xE1, {floatEl(0xB5, 48000.0), uintEl(0x9F, 2)})});
}
Bytes titledInfo(double seconds) {
  // A 1 ms scale, so the duration is seconds*1000 ticks, plus a title that the tag titles are
  // expected to override.
  return el(kInfo, {uintEl(0x2AD7B1, 1000000), floatEl(0x4489, seconds * 1000), strEl(0x7BA9, "Info title")});
}
struct SimpleTag {
  const char* name;
  const char* value;
};
// A Tag at a target level (0: no Targets at all), aimed at a track when
// trackUid is not 0.
Bytes tag(uint64_t level, uint64_t trackUid, std::initializer_list<SimpleTag> tags) {
  Bytes body;
  // Targets are written only when needed. A trackUid with level 0 gives Targets holding only the
  // UID.
  if (level || trackUid) {
    Bytes targets;
    if (level) targets = uintEl(0x68CA, level);
    if (trackUid) targets = cat({targets, uintEl(0x63C5, trackUid)});
    body = el(0x63C0, targets);
  }
  // Each pair becomes its own SimpleTag, appended after the Targets.
  for (const auto& t : tags) body = cat({body, el(0x67C8, {strEl(0x45A3, t.name), strEl(0x4487, t.value)})});
  return el(0x7373, body);
}
Bytes tagsEl(std::initializer_list<Bytes> tags) { return el(kTags, tags); }

// A file of pieces: small elements written out, bulky bodies left as gaps
// of zeros that cost nothing.
struct Layout {
  // The written pieces, each at its absolute offset in the file; the bytes between them are gaps.
  std::vector<Piece> pieces;
  // Offset of the next byte; once building ends, this is also the file's size.
  uint64_t pos = 0;
  // Appends b at pos and returns the offset it was put at.
  uint64_t put(const Bytes& b) {
    pieces.push_back({pos, b});
    pos += b.size();
    return pos - b.size();
  }
  // An element whose body of n bytes is never written (nor meant to be read).
  uint64_t bulky(uint32_t id, uint64_t n) {
    // Only the header is stored, and pos then jumps over the n body bytes. A 1 GiB cluster thus
    // costs 12 bytes of memory.
    uint64_t at = put(el(id, {}, n));
    pos += n;
    return at;
  }
};

// Attachments holding one file of n bytes; its header bytes (the data
// follows as a gap).
Bytes attachmentsHeader(const char* name, const char* mime, uint64_t n) {
  // The name and MIME fields, plus the data element's header with a declared size of n.
  Bytes fields = cat({strEl(0x466E, name), strEl(0x4660, mime)});
  Bytes data = el(0x465C, {}, n);
  // Each enclosing size counts the headers and fields inside it plus n. The attached-file element
  // holds the fields, the data header and n; Attachments adds the attached-file header on top of
  // that. Only the headers are returned, and the caller leaves n bytes after them.
  Bytes file = el(0x61A7, {}, fields.size() + data.size() + n);
  return cat({el(kAttachments, {}, file.size() + fields.size() + data.size() + n), file, fields, data});
}

constexpr uint64_t kGiB = 1ull << 30, kMiB = 1ull << 20;

// One layout: how to build it, the duration and cover type expected from it, and a ceiling on the
// bytes the analyser may read.
struct Spot {
  const char* name;
  std::function<Layout()> build;
  double duration;
  const char* cover;  // "" = none
  uint64_t mostRead;  // bytes
};
// What reading the headers and small elements of a layout may cost; a walk
// over clusters costs one cached block per cluster.
constexpr uint64_t kHeadersOnly = 64 * 1024;

// Each layout places Info, Tracks or Tags behind large gaps or indirections. Every case must still
// give the tag title, one Opus stream and the duration, without reading past its budget.
TEST(Matroska, TopLevelElementsWhereverTheyLie) {
  // The qualified name is needed because the local variable named header is already in scope
  // inside its own initializer.
  const Bytes header = ::qrn::test::header("matroska");
  const Bytes tracksEl = tracks({audioEntry(1)});
  // Album-level tags whose title, "Tag title", must win over the Info title in every case.
  const Bytes tagsBody = tagsEl({tag(50, 0, {{"TITLE", "Tag title"}, {"ARTIST", "Someone"}})});
  const Spot cases[] = {
      {"8 MiB of attachments before the tracks, no SeekHead",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         Bytes att = attachmentsHeader("cover.jpg", "image/jpeg", 8 * kMiB);
         // The attachment's headers go in first, then the opening bytes of its data, the only data
         // bytes present. pos is advanced by hand because these are two pieces followed by the 8
         // MiB.
         l.pieces.push_back({l.pos, att});
         l.pieces.push_back({l.pos + att.size(), Bytes{0xFF, 0xD8, 0xFF, 0xE0}});
         l.pos += att.size() + 8 * kMiB;
         l.put(titledInfo(5));
         l.put(tracksEl);
         l.put(tagsBody);
         l.bulky(kCluster, 64 * kMiB);
         return l;
       },
       5, "JPEG", kHeadersOnly},
      {"Info and Tags after a gigabyte of clusters, found by the SeekHead",
       [&] {
         Layout l;
         l.put(header);
         // The segment's body starts right after its 12-byte header. body holds that offset so the
         // relative SeekHead positions can be checked against absolute ones.
         uint64_t body = l.put(el(kSegment, {}, 2 * kGiB)) + headerSize(kSegment);
         Bytes probe = seekHead({{kTracks, 0}, {kInfo, 0}, {kTags, 0}});
         // The probe has the final SeekHead's size, so the tracks that follow it start at
         // probe.size() within the body.
         uint64_t tracksAt = probe.size();
         // Info comes after the tracks and two half-gigabyte clusters, each cluster with its own
         // header.
         uint64_t infoAt = tracksAt + tracksEl.size() + 2 * (headerSize(kCluster) + kGiB / 2);
         uint64_t tagsAt = infoAt + titledInfo(7).size();
         l.put(seekHead({{kTracks, tracksAt}, {kInfo, infoAt}, {kTags, tagsAt}}));
         l.put(tracksEl);
         l.bulky(kCluster, kGiB / 2);
         l.bulky(kCluster, kGiB / 2);
         // Confirms that the hand-computed offset matches where Info actually lands.
         EXPECT_EQ(l.put(titledInfo(7)), body + infoAt);
         l.put(tagsBody);
         // A Void fills the rest, so the segment ends exactly at its declared 2 GiB.
         l.bulky(kVoid, body + 2 * kGiB - l.pos - headerSize(kVoid));
         return l;
       },
       7, "", kHeadersOnly},
      {"a second SeekHead at the end leads to Info and Tags",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         Bytes probe = seekHead({{kTracks, 0}, {kSeekHead, 0}});
         // The first SeekHead leads only to the tracks and to a second SeekHead after the Tags,
         // which gives Info and Tags in turn.
         uint64_t infoAt = probe.size() + tracksEl.size() + headerSize(kCluster) + kGiB;
         uint64_t tagsAt = infoAt + titledInfo(9).size();
         uint64_t secondAt = tagsAt + tagsBody.size();
         l.put(seekHead({{kTracks, probe.size()}, {kSeekHead, secondAt}}));
         l.put(tracksEl);
         l.bulky(kCluster, kGiB);
         l.put(titledInfo(9));
         l.put(tagsBody);
         l.put(seekHead({{kInfo, infoAt}, {kTags, tagsAt}}));
         return l;
       },
       9, "", kHeadersOnly},
      {"no SeekHead: clusters stepped over up to Info and Tags",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         l.put(tracksEl);
         // Twenty 50 MiB clusters, 1000 MiB in all. The budget allows one 4 KiB read for each
         // cluster stepped over.
         for (int i = 0; i < 20; ++i) l.bulky(kCluster, 50 * kMiB);
         l.put(titledInfo(11));
         l.put(tagsBody);
         return l;
       },
       11, "", kHeadersOnly + 20 * 4096},
      {"a cluster of unknown size before Info",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         l.put(tracksEl);
         // A small cluster with nothing to give its length, followed directly by Info and Tags.
         l.put(el(kCluster, cat({uintEl(0xE7, 0), block(0), block(20), block(40)}), kUnknownSize));
         l.put(titledInfo(13));
         l.put(tagsBody);
         return l;
       },
       13, "", kHeadersOnly},
      {"a stale SeekHead entry (Info where the tracks are) is not taken",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         Bytes probe = seekHead({{kInfo, 0}, {kTags, 0}});
         // Both entries point at probe.size(), where the tracks land. A 100-byte Void then pushes
         // the real Info further on, and the expected 15 s comes from that real Info.
         l.put(seekHead({{kInfo, probe.size()}, {kTags, probe.size()}}));
         l.put(tracksEl);
         l.put(el(kVoid, Bytes(100)));
         l.put(titledInfo(15));
         l.put(tagsBody);
         l.bulky(kCluster, kMiB);
         return l;
       },
       15, "", kHeadersOnly},
      {"a SeekHead that points at itself",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         // Position 0 is the start of the segment body, which is this SeekHead itself, and it is
         // listed twice. The analysis must still end and find the elements that follow.
         l.put(seekHead({{kSeekHead, 0}, {kSeekHead, 0}}));
         l.put(titledInfo(17));
         l.put(tracksEl);
         l.put(tagsBody);
         l.bulky(kCluster, kMiB);
         return l;
       },
       17, "", kHeadersOnly},
      {"a 3 MiB CodecPrivate before the track's Audio element",
       [&] {
         Layout l;
         l.put(header);
         l.put(el(kSegment, {}, kUnknownSize));
         l.put(titledInfo(19));
         Bytes fields = cat({uintEl(0xD7, 1), uintEl(0x83, 2), strEl(0x86, "A_OPUS")});
         Bytes audio = el(0xE1, {floatEl(0xB5, 48000.0), uintEl(0x9F, 2)});
         Bytes priv = el(0x63A2, {}, 3 * kMiB);
         // The Tracks and entry sizes are written by hand so that they count a 3 MiB CodecPrivate
         // body left as a gap. The Audio element therefore lies after that gap.
         Bytes entry = el(0xAE, {}, fields.size() + priv.size() + 3 * kMiB + audio.size());
         l.put(cat({el(kTracks, {}, entry.size() + fields.size() + priv.size() + 3 * kMiB + audio.size()), entry,
                    fields, priv}));
         l.pos += 3 * kMiB;
         l.put(audio);
         l.put(tagsBody);
         l.bulky(kCluster, kMiB);
         return l;
       },
       19, "", kHeadersOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l = c.build();
    // PieceFile serves the pieces inside a file of l.pos bytes. total() then reports what was
    // read, which is checked against the case's budget.
    PieceFile file(l.pieces, l.pos);
    MediaInfo mi = analyzeMedia(file, 0);
    ASSERT_EQ(mi.container, "Matroska");
    EXPECT_NEAR(mi.duration, c.duration, 1e-6);
    ASSERT_EQ(mi.streams.size(), 1u);
    EXPECT_EQ(mi.streams[0].sampleRate, 48000u);
    EXPECT_EQ(mi.streams[0].channels, 2u);
    ASSERT_FALSE(mi.tags.empty());
    EXPECT_EQ(mi.tags[0], std::make_pair(std::string("title"), std::string("Tag title")));
    EXPECT_EQ(mi.cover.type, c.cover);
    EXPECT_FALSE(mi.truncated);
    EXPECT_LE(file.total(), c.mostRead);
  }
}

// A small file: Info, Tracks and the given further top-level elements.
MediaInfo analyzeSmall(std::initializer_list<Bytes> elements, Bytes entries = audioEntry(1)) {
  // The Info is titled "Info title" and lasts 1 s. It is followed by the given track entries and
  // then the extra elements, all inside an unknown-size segment.
  Bytes body = cat({titledInfo(1), el(kTracks, entries)});
  for (const auto& e : elements) body = cat({body, e});
  MemoryFile file(cat({header("matroska"), el(kSegment, body, kUnknownSize)}));
  return analyzeMedia(file, 0);
}

using TagList = std::vector<std::pair<std::string, std::string>>;

TEST(Matroska, FileTagsAndTheirTargets) {
  // A SimpleTag nested inside another; only the outer name and value are expected.
  Bytes nested = el(0x7373, {el(0x67C8, {strEl(0x45A3, "ARTIST"), strEl(0x4487, "Band"),
                                         el(0x67C8, {strEl(0x45A3, "SORT_WITH"), strEl(0x4487, "Band, The")})})});
  const struct {
    const char* name;
    Bytes tags;
    TagList want;
  } cases[] = {
      {"album level first, other file levels after, track tags never",
       tagsEl({tag(30, 0, {{"TITLE", "Song"}, {"COMPOSER", "Writer"}}), tag(0, 7, {{"TITLE", "Track"}, {"GENRE", "Pop"}}),
               tag(50, 0, {{"TITLE", "Album"}, {"ARTIST", "Band"}}), tag(0, 0, {{"DATE_RELEASED", "2020"}})}),
       {{"title", "Album"}, {"artist", "Band"}, {"date", "2020"}, {"composer", "Writer"}}},
      {"the Info title when the tags have none", tagsEl({tag(50, 0, {{"ARTIST", "Band"}})}),
       {{"artist", "Band"}, {"title", "Info title"}}},
      {"Latin-1 bytes in a value", tagsEl({tag(50, 0, {{"ARTIST", "Chlo\xE9"}})}),
       {{"artist", "Chlo\xC3\xA9"}, {"title", "Info title"}}},
      {"nested tags and technical tags left out",
       cat({el(kTags, cat({nested, tag(50, 0, {{"ENCODER", "Lavf"}, {"_STATISTICS_TAGS", "BPS"}})}))}),
       {{"artist", "Band"}, {"title", "Info title"}}},
      {"a tag aimed at all tracks (UID 0) is the file's", tagsEl({tag(50, 0, {{"PART_NUMBER", "3"}})}),
       {{"track", "3"}, {"title", "Info title"}}},
      {"SimpleTag names as ours, the encoder's settings left out",
       tagsEl({tag(50, 0, {{"TOTAL_PARTS", "12"}, {"DESCRIPTION", "About"}, {"ENCODER_SETTINGS", "crf=20"},
                           {"DATE_RECORDED", "1999"}, {"CONDUCTOR", "C"}})}),
       {{"tracktotal", "12"}, {"comment", "About"}, {"date", "1999"}, {"conductor", "C"}, {"title", "Info title"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected list is compared whole and in order.
    EXPECT_EQ(analyzeSmall({c.tags}).tags, c.want);
  }
}

TEST(Matroska, DurationFromTrackTagsWhenInfoHasNone) {
  // Info has a scale but no Duration. Tags aimed at tracks 5 and 6 give 62.5 and 59 s, and the
  // longer one is expected.
  Bytes body = cat({el(kInfo, {uintEl(0x2AD7B1, 1000000)}), el(kTracks, audioEntry(1)),
                    tagsEl({tag(0, 5, {{"DURATION", "00:01:02.500000000"}}), tag(0, 6, {{"DURATION", "00:00:59.0"}})})});
  MemoryFile file(cat({header("matroska"), el(kSegment, body)}));
  EXPECT_NEAR(analyzeMedia(file, 0).duration, 62.5, 1e-9);
  // One track's tag: what counts as a clock time.
  const struct {
    const char* text;
    double seconds;  // negative: no duration
  } cases[] = {
      {"1:02:03", 3723},        {"10:00:00.25", 36000.25}, {"0:0:7.", 7},
      {"00:60:00", -1},         {"00:00:60", -1},          {"-1:00:00", -1},
      {"00:00:1e1", -1},        {"00:00:nan", -1},         {" 00:00:05", -1},
      {"00:00:05.5 s", -1},     {"00:00", -1},             {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is the only tag, aimed at track UID 5.
    MemoryFile one(cat({header("matroska"), el(kSegment, cat({el(kInfo, {uintEl(0x2AD7B1, 1000000)}),
                                                              el(kTracks, audioEntry(1)),
                                                              tagsEl({tag(0, 5, {{"DURATION", c.text}})})}))}));
    double got = analyzeMedia(one, 0).duration;
    if (c.seconds < 0)
      EXPECT_LT(got, 0);
    else
      EXPECT_NEAR(got, c.seconds, 1e-9);
  }
}

TEST(Matroska, TrackLabels) {
  const struct {
    const char* name;
    Bytes entry;
    StreamKind kind;
    const char* codec;
    const char* language;
    const char* title;
    bool defaultTrack, forced;
  } cases[] = {
      {"nothing said: English, default", audioEntry(1), StreamKind::Audio, "Opus", "eng", "", true, false},
      {"undetermined language", audioEntry(1, strEl(0x22B59C, "und")), StreamKind::Audio, "Opus", "", "", true, false},
      {"name, language and not default",
       audioEntry(1, cat({strEl(0x536E, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), strEl(0x22B59C, "jpn"), uintEl(0x88, 0)})),
       StreamKind::Audio, "Opus", "jpn", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false, false},
      {"IETF tag over the older code", audioEntry(1, cat({strEl(0x22B59C, "eng"), strEl(0x22B59D, "pt-BR")})),
       StreamKind::Audio, "Opus", "por", "", true, false},
      {"IETF tag without an ISO 639 code", audioEntry(1, cat({strEl(0x22B59C, "ger"), strEl(0x22B59D, "x-private")})),
       StreamKind::Audio, "Opus", "ger", "", true, false},
      {"forced ASS subtitles",
       el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 0x11), strEl(0x86, "S_TEXT/ASS"), uintEl(0x55AA, 1), strEl(0x22B59C, "fre")}),
       StreamKind::Subtitle, "ASS", "fre", "", true, true},
      {"VobSub", el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 0x11), strEl(0x86, "S_VOBSUB")}), StreamKind::Subtitle,
       "DVD Subtitle", "eng", "", true, false},
      {"WebVTT as ffmpeg names it", el(0xAE, {uintEl(0xD7, 2), uintEl(0x83, 0x11), strEl(0x86, "D_WEBVTT/SUBTITLES")}),
       StreamKind::Subtitle, "WebVTT", "eng", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each entry is the only track of a small file.
    MediaInfo mi = analyzeSmall({}, c.entry);
    ASSERT_EQ(mi.streams.size(), 1u);
    const StreamInfo& s = mi.streams[0];
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.language, c.language);
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.defaultTrack, c.defaultTrack);
    EXPECT_EQ(s.forced, c.forced);
  }
}

// A chapter atom with fixed fields and the hidden flag written as 0 or 1.
Bytes atom(bool hidden = false) { return el(0xB6, {uintEl(0x73C4, 1), uintEl(0x91, 0), uintEl(0x98, hidden)}); }
// An edition holding the given flags and atoms in order.
Bytes edition(std::initializer_list<Bytes> fields) { return el(0x45B9, fields); }

TEST(Matroska, ChapterCountOfTheDefaultEdition) {
  const struct {
    const char* name;
    Bytes chapters;
    uint32_t want;
  } cases[] = {
      {"one edition", el(kChapters, {edition({atom(), atom(), atom()})}), 3},
      {"the edition flagged default",
       el(kChapters, {edition({atom(), atom(), atom()}), edition({uintEl(0x45DB, 1), atom(), atom()})}), 2},
      {"hidden chapters left out", el(kChapters, {edition({atom(), atom(true), atom()})}), 2},
      {"a hidden edition passed over",
       el(kChapters, {edition({uintEl(0x45BD, 1), atom()}), edition({atom(), atom(), atom(), atom()})}), 4},
      {"no edition", el(kChapters, Bytes{}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analyzeSmall({c.chapters}).chapters, c.want);
  }
}

// An attached file with its name, MIME type, data, and one further field set to 1.
Bytes attached(const char* name, const char* mime, const Bytes& data) {
  return el(0x61A7, {strEl(0x466E, name), strEl(0x4660, mime), el(0x465C, data), uintEl(0x46AE, 1)});
}

TEST(Matroska, CoverAmongTheAttachments) {
  // The expected byte counts are the data lengths: 9 for the PNG and 7 for the JPEG.
  const Bytes font(300, 0x00), jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}, png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
  const struct {
    const char* name;
    Bytes attachments;
    const char* type;
    uint64_t bytes;
  } cases[] = {
      {"fonts, then cover.png",
       el(kAttachments, {attached("a.ttf", "font/ttf", font), attached("b.otf", "font/otf", font),
                         attached("cover.png", "image/png", png)}),
       "PNG", 9},
      {"a picture without the cover name", el(kAttachments, {attached("poster.jpg", "image/jpeg", jpeg)}), "JPEG", 7},
      {"the cover name wins over an earlier picture",
       el(kAttachments, {attached("poster.png", "image/png", png), attached("small_cover.jpg", "image/jpeg", jpeg)}),
       "JPEG", 7},
      {"fonts only", el(kAttachments, {attached("a.ttf", "application/x-truetype-font", font)}), "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo mi = analyzeSmall({c.attachments});
    EXPECT_EQ(mi.cover.type, c.type);
    EXPECT_EQ(mi.cover.bytes, c.bytes);
    EXPECT_EQ(mi.streams.size(), 1u);  // attachments are not streams
  }
}

// ffprobe's value for a key of its flat output; empty when it has none.
std::string ffprobeValue(const std::string& path, const std::string& key) {
  // Reads the .ffprobe file beside the media file; a missing file reads as no lines.
  std::ifstream in(path + ".ffprobe");
  std::string line;
  while (std::getline(in, line)) {
    // A line matches only if it begins with the exact key followed by '=', so a key that is a
    // prefix of a longer one does not match.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // A value starting with a quote loses its first and last characters. The first matching line
    // decides the result.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "";
}

// The track flags and names ffprobe shows (the conformance table compares
// codecs, figures and languages, not these).
TEST(Matroska, TrackFlagsAndNamesAsFfprobeShowsThem) {
  for (const char* name : {"mkv-tags-languages-subtitles-chapters.mkv", "mkv-attachment-first-info-tags-at-end.mkv",
                           "webm-vp8-opus-webvtt.webm", "mkv-h264-vorbis.mkv"}) {
    SCOPED_TRACE(name);
    // Each of these fixtures has an .ffprobe file beside it in mediaDir().
    const std::string path = mediaDir() + "/" + name;
    DiskFile file(path);
    MediaInfo mi = analyzeMedia(file, 0);
    size_t ours = 0;
    // Walks ffprobe's stream indices until one has no codec_type. Attachments and attached
    // pictures are skipped, so ours advances only on the rest and must stay within mi.streams.
    for (int i = 0;; ++i) {
      std::string key = "streams.stream." + std::to_string(i) + ".";
      std::string type = ffprobeValue(path, key + "codec_type");
      if (type.empty()) break;
      if (type == "attachment" || ffprobeValue(path, key + "disposition.attached_pic") == "1") continue;
      ASSERT_LT(ours, mi.streams.size());
      const StreamInfo& s = mi.streams[ours++];
      EXPECT_EQ(s.defaultTrack, ffprobeValue(path, key + "disposition.default") == "1") << i;
      EXPECT_EQ(s.forced, ffprobeValue(path, key + "disposition.forced") == "1") << i;
      EXPECT_EQ(s.title, ffprobeValue(path, key + "tags.title")) << i;
    }
    // Equal counts mean neither side has streams the other lacks.
    EXPECT_EQ(ours, mi.streams.size());
  }
}

}  // namespace
}  // namespace qrn::test
