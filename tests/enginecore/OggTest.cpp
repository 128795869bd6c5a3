// Ogg files built page by page: each codec told from its first packet, each
// logical stream timed by its own last granule position, comment packets
// that span many pages (a cover picture in base64) stepped over, chained
// links and damaged page sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "PieceFile.h"
#include "TestTags.h"
#include "core/Analyze.h"
#include "core/Formatter.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The Ogg header-type bits: 2 marks a stream's first page and 4 its last. packet() also uses 1,
// which marks a page that continues a packet.
constexpr uint8_t kBos = 2, kEos = 4;
// A granule position of all ones, meaning no packet ends on the page.
constexpr uint64_t kNone = ~0ull;

// le and be append the low n bytes of v, least or most significant first.
void le(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// The page checksum: CRC-32, polynomial 0x04C11DB7, MSB first, from zero.
uint32_t crc(const Bytes& page) {
  // Built once: each entry is its byte moved to the top of the word and run through eight
  // shift-and-xor steps of the polynomial.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0;
  // It runs over the whole page; page() has written zeros into the checksum field first, as the
  // sum requires.
  for (uint8_t byte : page) c = (c << 8) ^ table[(c >> 24 ^ byte) & 0xFF];
  return c;
}

// Writes packets as pages: each packet ends its last page, a long one is
// spread over pages of 255 segments.
struct OggWriter {
  // Pages are appended to out in the order written. The map holds each serial's next page sequence
  // number, starting from 0 the first time a serial is seen.
  Bytes out;
  std::map<uint32_t, uint32_t> sequence;

  // Writes the 27-byte header, the lacing and the body. The checksum is computed with its field
  // zero and then stored little-endian at bytes 22 to 25. The lacing values must add up to the
  // body's size; nothing here checks that.
  void page(uint32_t serial, uint8_t flags, uint64_t granule, const Bytes& lacing, const Bytes& body) {
    Bytes p = {'O', 'g', 'g', 'S', 0, flags};
    le(p, granule, 8);
    le(p, serial, 4);
    le(p, sequence[serial]++, 4);
    le(p, 0, 4);
    p.push_back(static_cast<uint8_t>(lacing.size()));
    p.insert(p.end(), lacing.begin(), lacing.end());
    p.insert(p.end(), body.begin(), body.end());
    uint32_t sum = crc(p);
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<uint8_t>(sum >> (8 * i));
    out.insert(out.end(), p.begin(), p.end());
  }

  void packet(uint32_t serial, uint8_t flags, uint64_t granule, const Bytes& data) {
    // A packet of n bytes gets n/255 segments of 255 and a final segment of the remainder. A
    // multiple of 255 therefore ends with a 0 segment, which is how Ogg ends such a packet.
    Bytes lacing(data.size() / 255, 255);
    lacing.push_back(static_cast<uint8_t>(data.size() % 255));
    size_t at = 0, segment = 0;
    bool first = true;
    while (segment < lacing.size()) {
      // Pages hold at most 255 segments. A 70000-byte packet gives 274 segments of 255 and one of
      // 130, which makes a page of 255 segments (65025 bytes) and one of 20 segments (4975 bytes).
      size_t count = std::min<size_t>(255, lacing.size() - segment);
      Bytes l(lacing.begin() + segment, lacing.begin() + segment + count);
      size_t bytes = 0;
      for (uint8_t v : l) bytes += v;
      bool last = segment + count == lacing.size();
      // The first page takes only the caller's BOS bit, and each later page is marked as
      // continued. Only the last page takes EOS and the granule; earlier pages carry kNone because
      // no packet ends on them.
      uint8_t f = static_cast<uint8_t>((first ? flags & kBos : 1) | (last ? flags & kEos : 0));
      page(serial, f, last ? granule : kNone, l, Bytes(data.begin() + at, data.begin() + at + bytes));
      at += bytes;
      segment += count;
      first = false;
    }
  }
};

// Builds a Vorbis-comment body: a four-byte little-endian vendor length, "vendor", the entry
// count, and then each entry as a length and its text. Vorbis, Opus, FLAC and Theora add their own
// prefixes, while Speex uses it bare.
Bytes comments(const std::vector<std::string>& entries) {
  Bytes b;
  le(b, 6, 4);
  text(b, "vendor");
  le(b, entries.size(), 4);
  for (const auto& e : entries) {
    le(b, e.size(), 4);
    text(b, e);
  }
  return b;
}
Bytes withPrefix(const char* prefix, size_t n, const Bytes& body) {
  Bytes b(prefix, prefix + n);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The identification packet is type 1, "vorbis", version 0, the channels, the rate, and then the
// maximum, nominal (64000) and minimum bitrates. It ends with a block-size byte and the framing
// byte 1, 30 bytes in all.
Bytes vorbisId(uint32_t rate, uint8_t channels) {
  Bytes b;
  text(b, std::string("\x01vorbis", 7));
  le(b, 0, 4);
  b.push_back(channels);
  le(b, rate, 4);
  le(b, 0, 4);
  le(b, 64000, 4);
  le(b, 0, 4);
  b.push_back(0xB8);
  b.push_back(1);
  return b;
}
Bytes vorbisComments(const std::vector<std::string>& entries) {
  Bytes b = withPrefix("\x03vorbis", 7, comments(entries));
  b.push_back(1);  // framing bit
  return b;
}
// "OpusHead", version 1, the channels, the pre-skip, an input rate of 44100, a gain of 0 and
// mapping family 0. The cases still expect 48000 Hz, so the reported rate does not come from the
// input-rate field.
Bytes opusId(uint8_t channels, uint16_t preSkip) {
  Bytes b;
  text(b, "OpusHead");
  b.push_back(1);
  b.push_back(channels);
  le(b, preSkip, 2);
  le(b, 44100, 4);
  le(b, 0, 2);
  b.push_back(0);
  return b;
}
// The Ogg FLAC mapping header has 0x7F, "FLAC", version 1.0, one header packet to follow and
// "fLaC". The STREAMINFO block (type 0, length 34) comes next, with block sizes of 4096 and frame
// sizes of 0. A 64-bit word then holds the rate in its top 20 bits, channels minus one in 3 and
// bits minus one in 5, leaving 36 bits of total samples at 0.
Bytes flacId(uint32_t rate, uint32_t channels, uint32_t bits) {
  Bytes b = {0x7F, 'F', 'L', 'A', 'C', 1, 0, 0, 1, 'f', 'L', 'a', 'C', 0x00, 0, 0, 34};
  be(b, 4096, 2);
  be(b, 4096, 2);
  be(b, 0, 3);
  be(b, 0, 3);
  be(b, uint64_t(rate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36, 8);
  b.resize(b.size() + 16);  // MD5
  return b;
}
Bytes flacComments(const std::vector<std::string>& entries) {
  Bytes body = comments(entries);
  Bytes b = {0x84};  // last metadata block, Vorbis comments
  be(b, body.size(), 3);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// After the "Speex   " marker and a zeroed 20-byte version string come eleven four-byte fields,
// including the rate, the frame size and the counts noted. Eight zero bytes follow, making 80
// bytes in all, which matches the header-size field.
Bytes speexId(uint32_t rate, uint32_t frameSize) {
  Bytes b;
  text(b, "Speex   ");
  text(b, std::string(20, '\0'));
  le(b, 1, 4);
  le(b, 80, 4);
  le(b, rate, 4);
  le(b, 1, 4);
  le(b, 4, 4);
  le(b, 1, 4);  // channels
  le(b, 27800, 4);
  le(b, frameSize, 4);
  le(b, 0, 4);
  le(b, 1, 4);  // frames per packet
  le(b, 0, 4);  // extra headers
  le(b, 0, 8);
  return b;
}
// After type 0x80, "theora" and the version triple comes a frame of 4×3 blocks with a 64×48
// picture at offset 0,0. Next are a frame rate of fps/1, an aspect of 1:1, colour space 0 and a
// bitrate of 0. The final 16 bits carry the keyframe granule shift in bits 5 to 9.
Bytes theoraId(uint8_t major, uint8_t minor, uint8_t revision, uint32_t fps, uint8_t shift) {
  Bytes b;
  text(b, std::string("\x80theora", 7));
  b.insert(b.end(), {major, minor, revision});
  be(b, 4, 2);
  be(b, 3, 2);
  be(b, 64, 3);
  be(b, 48, 3);
  b.insert(b.end(), {0, 0});
  be(b, fps, 4);
  be(b, 1, 4);
  be(b, 1, 3);
  be(b, 1, 3);
  b.push_back(0);
  be(b, 0, 3);
  be(b, uint32_t(shift) << 5, 2);
  return b;
}
Bytes theoraComments(const std::vector<std::string>& entries) { return withPrefix("\x81theora", 7, comments(entries)); }

// Runs the analyzer over bytes held in memory, from offset 0.
MediaInfo analyzeBytes(const Bytes& bytes) {
  MemoryFile file(bytes);
  return analyzeMedia(file, 0);
}

struct CodecCase {
  const char* name;
  Bytes file;
  const char* container;
  StreamKind kind;
  const char* codec;
  uint32_t sampleRate, channels, width, height;
  double frameRate, duration;
};

// Writes serial 7 as its identification packet (with BOS), its tags packet, and then one page per
// dataPages entry of `packets` ten-byte packets. Each page ends at the given granule position, and
// the last page alone carries EOS.
CodecCase one(const char* name, const char* container, const Bytes& id, const Bytes& tags,
              std::vector<std::pair<uint64_t, size_t>> dataPages, StreamKind kind, const char* codec,
              uint32_t rate, uint32_t channels, uint32_t width, uint32_t height, double fps, double duration) {
  OggWriter w;
  w.packet(7, kBos, 0, id);
  w.packet(7, 0, 0, tags);
  for (size_t i = 0; i < dataPages.size(); ++i) {
    // A page of n small packets ending at the granule position.
    auto [granule, packets] = dataPages[i];
    Bytes lacing(packets, 10);
    w.page(7, i + 1 == dataPages.size() ? kEos : 0, granule, lacing, Bytes(packets * 10, 0x55));
  }
  return {name, w.out, container, kind, codec, rate, channels, width, height, fps, duration};
}

// Vorbis gives 441000/44100 = 10 s. Opus gives (144312 − 312)/48000 = 3 s, and FLAC gives
// 16000/8000 = 2 s. Theora 3.2.1 reads granule 49 << 6 | 1 as keyframe 49 plus 1, which is frame
// 50, and 50/25 is 2 s. An unknown first packet gives a data stream with no codec, the container
// "Ogg" and an unknown duration of −1.
TEST(Ogg, EachCodecFromItsFirstPacketAndItsLastGranule) {
  const CodecCase cases[] = {
      one("Vorbis", "Ogg Vorbis", vorbisId(44100, 2), vorbisComments({}), {{44100, 5}, {441000, 5}},
          StreamKind::Audio, "Vorbis", 44100, 2, 0, 0, 0, 10.0),
      one("Opus: the pre-skip is not played", "Ogg Opus", opusId(1, 312), withPrefix("OpusTags", 8, comments({})),
          {{48000 * 3 + 312, 5}}, StreamKind::Audio, "Opus", 48000, 1, 0, 0, 0, 3.0),
      one("FLAC", "Ogg FLAC", flacId(8000, 1, 16), flacComments({}), {{16000, 4}}, StreamKind::Audio, "FLAC", 8000,
          1, 0, 0, 0, 2.0),
      one("Speex starting at sample 0", "Ogg Speex", speexId(16000, 320), comments({}), {{3200, 10}, {32000, 10}},
          StreamKind::Audio, "Speex", 16000, 1, 0, 0, 0, 2.0),
      // The first page ends 143 samples short of its packets: the stream
      // starts before 0 and lasts that much longer.
      one("Speex with an encoder delay", "Ogg Speex", speexId(16000, 320), comments({}), {{3057, 10}, {31857, 10}},
          StreamKind::Audio, "Speex", 16000, 1, 0, 0, 0, 2.0),
      // Keyframe 49 plus one frame: 50 frames, counted from one since 3.2.1.
      one("Theora 3.2.1", "Ogg Theora", theoraId(3, 2, 1, 25, 6), theoraComments({}), {{49 << 6 | 1, 3}},
          StreamKind::Video, "Theora", 0, 0, 64, 48, 25.0, 2.0),
      one("Theora 3.2.0 counts frames from zero", "Ogg Theora", theoraId(3, 2, 0, 25, 6), theoraComments({}),
          {{49 << 6 | 0, 3}}, StreamKind::Video, "Theora", 0, 0, 64, 48, 25.0, 2.0),
      one("an unknown stream", "Ogg", Bytes{'X', 'Y', 'Z'}, Bytes{1}, {{99, 1}}, StreamKind::Data, "", 0, 0, 0, 0, 0,
          -1),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo mi = analyzeBytes(c.file);
    EXPECT_EQ(mi.container, c.container);
    ASSERT_EQ(mi.streams.size(), 1u);
    const StreamInfo& s = mi.streams[0];
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.codec, c.codec);
    EXPECT_EQ(s.sampleRate, c.sampleRate);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_NEAR(s.frameRate, c.frameRate, 1e-9);
    EXPECT_NEAR(s.duration, c.duration, 1e-9);
    EXPECT_NEAR(mi.duration, c.duration, 1e-9);
    EXPECT_FALSE(mi.truncated);
  }
}

// Theora, Vorbis and Opus interleaved, their headers at the start and their
// last pages at the end of a gigabyte: each stream keeps its own duration.
TEST(Ogg, SeveralLogicalStreamsInAGigabyte) {
  OggWriter head;
  // All three BOS pages come before any comment page. A single Theora data page at keyframe 1
  // follows, and the rest of the gigabyte is absent.
  head.packet(1, kBos, 0, theoraId(3, 2, 1, 25, 6));
  head.packet(2, kBos, 0, vorbisId(48000, 2));
  head.packet(3, kBos, 0, opusId(2, 312));
  head.packet(1, 0, 0, theoraComments({"TITLE=Film", "ARTIST=Director"}));
  head.packet(2, 0, 0, vorbisComments({"LANGUAGE=jpn", "TITLE=Japanese"}));
  head.packet(3, 0, 0, withPrefix("OpusTags", 8, comments({"LANGUAGE=en", "ALBUM=Series"})));
  head.page(1, 0, 1 << 6, Bytes{50}, Bytes(50, 0x11));
  OggWriter tail;
  // The Opus stream ends 200 KiB before the others.
  tail.page(3, kEos, 48000 * 3599 + 312, Bytes{100}, Bytes(100, 0x33));
  // Serial 4 never had a BOS page, so it is not counted: three streams are expected, not four.
  tail.page(4, 0, 0, Bytes(255, 255), Bytes(255 * 255, 0x44));  // a stream not listed at the start
  for (int i = 0; i < 3; ++i) tail.page(4, 0, 0, Bytes(255, 255), Bytes(255 * 255, 0x44));
  // The Vorbis page at 3600 s is followed by its EOS page at 3601 s, and the later one sets the
  // duration. Theora's (89999 + 1)/25 gives 3600 s, and Opus's (48000 × 3599 + 312 − 312)/48000
  // gives 3599 s.
  tail.page(2, 0, 48000ull * 3600, Bytes{100}, Bytes(100, 0x22));
  tail.page(1, kEos, uint64_t(89999) << 6 | 1, Bytes{100}, Bytes(100, 0x11));
  tail.page(2, kEos, 48000ull * 3601, Bytes{100}, Bytes(100, 0x22));
  const uint64_t size = 1ull << 30;
  PieceFile file({{0, head.out}, {size - tail.out.size(), tail.out}}, size);
  MediaInfo mi = analyzeMedia(file, 0);
  EXPECT_EQ(mi.container, "Ogg");
  ASSERT_EQ(mi.streams.size(), 3u);
  EXPECT_EQ(mi.streams[0].codec, "Theora");
  EXPECT_NEAR(mi.streams[0].duration, 3600.0, 1e-6);
  EXPECT_EQ(mi.streams[1].codec, "Vorbis");
  EXPECT_NEAR(mi.streams[1].duration, 3601.0, 1e-6);
  EXPECT_EQ(mi.streams[1].language, "jpn");
  EXPECT_EQ(mi.streams[2].codec, "Opus");
  EXPECT_NEAR(mi.streams[2].duration, 3599.0, 1e-6);
  // The two-letter "en" from the Opus comments is reported as "eng", while "jpn" stays as it is.
  EXPECT_EQ(mi.streams[2].language, "eng");
  EXPECT_NEAR(mi.duration, 3601.0, 1e-6);
  // The first stream's comments come first; LANGUAGE is no file tag.
  EXPECT_TRUE(hasTag(mi, "title", "Film"));
  EXPECT_TRUE(hasTag(mi, "album", "Series"));
  EXPECT_FALSE(hasTag(mi, "language", "jpn"));
  // Reading at most 512 KiB of 1 GiB shows that only the head and the tail are read.
  EXPECT_LE(file.total(), 512u * 1024);
}

// Standard base64: every three bytes become four characters, with '=' standing for each missing
// byte. For example, {0xFF} gives v = 0xFF0000, whose groups 63 and 48 are "/w", so the result is
// "/w==".
std::string base64(const Bytes& in) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                 (i + 2 < in.size() ? in[i + 2] : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < in.size() ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Builds a FLAC picture block: the type, the MIME length and text, a four-byte description "desc",
// a 300×300 size, a depth of 24, 0 colours and the data length, then the data. `claimed` may
// exceed the data, which yields a block that claims more than it holds.
Bytes pictureBlock(uint32_t type, const std::string& mime, const Bytes& data, uint32_t claimed) {
  Bytes b;
  be(b, type, 4);
  be(b, mime.size(), 4);
  text(b, mime);
  be(b, 4, 4);
  text(b, "desc");
  be(b, 300, 4);
  be(b, 300, 4);
  be(b, 24, 4);
  be(b, 0, 4);
  be(b, claimed, 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A comment packet of megabytes (a picture in base64) spread over many
// pages: only the picture's header is decoded, the entries after it are
// still read, and the pages' bodies are stepped over.
TEST(Ogg, PictureCommentsAreSteppedOver) {
  // It starts with the three JPEG start bytes. In base64 this makes a comment entry of about 4
  // MiB.
  Bytes jpeg(3 << 20, 0x5A);
  jpeg[0] = 0xFF, jpeg[1] = 0xD8, jpeg[2] = 0xFF;
  // The eight-byte PNG signature and two zero bytes. In the second case a lower-case key is also
  // taken as a picture, and the type-3 front cover replaces the earlier type-0 picture.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  const struct {
    const char* name;
    std::vector<std::string> entries;
    const char* type;
    uint64_t bytes;
  } cases[] = {
      {"a front cover of 3 MiB",
       {"METADATA_BLOCK_PICTURE=" + base64(pictureBlock(3, "image/jpeg", jpeg, jpeg.size())), "TITLE=After"},
       "JPEG", 3u << 20},
      {"the front cover wins over an earlier picture",
       {"METADATA_BLOCK_PICTURE=" + base64(pictureBlock(0, "image/png", png, png.size())),
        "metadata_block_picture=" + base64(pictureBlock(3, "image/jpeg", jpeg, jpeg.size())), "TITLE=After"},
       "JPEG", 3u << 20},
      {"a picture claiming more data than it holds",
       {"METADATA_BLOCK_PICTURE=" + base64(pictureBlock(3, "image/png", png, 1000)), "TITLE=After"}, "", 0},
      {"not base64", {"METADATA_BLOCK_PICTURE=!!!!", "TITLE=After"}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OggWriter w;
    w.packet(9, kBos, 0, vorbisId(44100, 2));
    w.packet(9, 0, 0, vorbisComments(c.entries));
    // One audio page ending at granule 44100 gives 1.0 s at 44.1 kHz.
    w.page(9, kEos, 44100, Bytes{10}, Bytes(10, 0));
    PieceFile file({{0, w.out}}, w.out.size());
    MediaInfo mi = analyzeMedia(file, 0);
    EXPECT_EQ(mi.cover.type, c.type);
    EXPECT_EQ(mi.cover.bytes, c.bytes);
    EXPECT_TRUE(hasTag(mi, "title", "After"));
    EXPECT_NEAR(mi.duration, 1.0, 1e-9);
    // The comment packet runs to megabytes, yet at most 512 KiB is read, so the bodies of its
    // pages are skipped.
    EXPECT_LE(file.total(), 512u * 1024);
  }
}

// One link of a chain: a Vorbis stream of `seconds` at 8000 Hz whose audio
// fills `pages` pages of `pageBytes` each.
Bytes vorbisLink(uint32_t serial, double seconds, size_t pages, size_t pageBytes) {
  OggWriter w;
  w.packet(serial, kBos, 0, vorbisId(8000, 1));
  w.packet(serial, 0, 0, vorbisComments({"TITLE=Link " + std::to_string(serial)}));
  uint64_t samples = static_cast<uint64_t>(seconds * 8000);
  // Each page holds pageBytes as one packet. Page i ends at samples × i / pages, so 2.5 s over
  // four pages gives 5000, 10000, 15000 and 20000.
  Bytes lacing(pageBytes / 255, 255);
  lacing.push_back(static_cast<uint8_t>(pageBytes % 255));
  for (size_t i = 1; i <= pages; ++i)
    w.page(serial, i == pages ? kEos : 0, samples * i / pages, lacing, Bytes(pageBytes, static_cast<uint8_t>(serial)));
  return w.out;
}

// Links one after another last as long as they do together; where each
// begins is found by bisection, reading little of a large file.
TEST(Ogg, ChainedLinksLastTogether) {
  auto chain = [](std::initializer_list<Bytes> links) {
    Bytes out;
    for (const auto& l : links) out.insert(out.end(), l.begin(), l.end());
    return out;
  };
  Bytes many;
  // 70 links of 1 s each, with serials 100 to 169. Only the first 64 are followed, so the duration
  // is 64 s and a left-out note is expected.
  for (uint32_t i = 0; i < 70; ++i) {
    Bytes link = vorbisLink(100 + i, 1.0, 1, 100);
    many.insert(many.end(), link.begin(), link.end());
  }
  const struct {
    const char* name;
    Bytes file;
    double duration;
    uint32_t links;
    uint64_t mostRead;
    const char* leftOut;
  } cases[] = {
      {"one link", vorbisLink(1, 2.5, 4, 1000), 2.5, 0, 8192, ""},
      {"two small links", chain({vorbisLink(1, 2.0, 4, 1000), vorbisLink(2, 3.0, 4, 1000)}), 5.0, 2, 16384, ""},
      {"three links of 2 MB, by bisection",
       chain({vorbisLink(1, 60.0, 500, 4000), vorbisLink(2, 30.5, 500, 4000), vorbisLink(3, 90.0, 500, 4000)}),
       180.5, 3, 400 * 1024, ""},
      {"a small link between large ones",
       chain({vorbisLink(1, 60.0, 500, 4000), vorbisLink(2, 0.5, 1, 100), vorbisLink(3, 90.0, 500, 4000)}), 150.5,
       3, 400 * 1024, ""},
      {"more links than followed", many, 64.0, 64, 2 * 1024 * 1024, "chained links after the first 64"},
  };
  // The duration is the sum of the links followed. A single link reports 0 chained links and no
  // note line, while a chain gets exactly one line starting with the note. Bisection keeps three
  // links of about 2 MB each under 400 KiB of reads. The title comes from the first link, which is
  // "Link 1" or "Link 100" depending on the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceFile file({{0, c.file}}, c.file.size());
    MediaInfo mi = analyzeMedia(file, 0);
    EXPECT_EQ(mi.container, "Ogg Vorbis");
    ASSERT_EQ(mi.streams.size(), 1u);
    EXPECT_NEAR(mi.duration, c.duration, 1e-6);
    EXPECT_EQ(mi.chainedLinks, c.links);
    std::string note = "Note: the file holds " + std::to_string(c.links) + " chained links";
    std::vector<std::string> lines = formatLines(mi);
    // rfind(note, 0) == 0 tests whether the line starts with the note.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(note, 0) == 0; }),
              c.links ? 1 : 0);
    EXPECT_LE(file.total(), c.mostRead);
    // A case with no left-out note expects an empty list.
    EXPECT_EQ(mi.leftOut, *c.leftOut ? std::vector<std::string>{c.leftOut} : std::vector<std::string>{});
    EXPECT_TRUE(hasTag(mi, "title", "Link 1") || hasTag(mi, "title", "Link 100"));
  }
}

TEST(Ogg, DamagedAndChainedPageSequences) {
  OggWriter a;
  a.packet(5, kBos, 0, vorbisId(8000, 1));
  a.packet(5, 0, 0, vorbisComments({"TITLE=First link"}));
  a.page(5, kEos, 16000, Bytes{10}, Bytes(10, 0));
  OggWriter b;
  b.packet(6, kBos, 0, opusId(2, 0));
  b.packet(6, 0, 0, withPrefix("OpusTags", 8, comments({"TITLE=Second link"})));
  b.page(6, kEos, 96000, Bytes{10}, Bytes(10, 0));
  Bytes garbage(3000, 0xA5);
  Bytes withGarbage = a.out;
  // Junk between the identification page and the comment page.
  size_t firstPage = 27 + 1 + 30;
  // firstPage is the 27-byte header plus one lacing byte plus the 30-byte vorbisId packet, so the
  // 3000 junk bytes land right after the first page.
  withGarbage.insert(withGarbage.begin() + firstPage, garbage.begin(), garbage.end());
  // The Opus link follows the Vorbis link's EOS page. Only the first link's single stream and
  // title are expected.
  Bytes chained = a.out;
  chained.insert(chained.end(), b.out.begin(), b.out.end());
  const struct {
    const char* name;
    Bytes file;
    size_t streams;
    const char* title;
  } cases[] = {
      {"a chained file lists its first link", chained, 1, "First link"},
      {"junk between pages is skipped", withGarbage, 1, "First link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo mi = analyzeBytes(c.file);
    EXPECT_EQ(mi.streams.size(), c.streams);
    EXPECT_TRUE(hasTag(mi, "title", c.title));
  }
}

}  // namespace
}  // namespace qrn::test
