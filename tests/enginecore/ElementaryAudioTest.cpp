// Raw audio streams (ADTS AAC, AC-3, E-AC-3, DTS, MP3): their frame headers,
// the search for a stream's first frame, and the length of streams too large
// to walk, measured by sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Analyze.h"
#include "core/Formatter.h"
#include "core/MediaSource.h"
#include "core/formats/Formats.h"
#include "core/formats/codec/Ac3Header.h"
#include "core/formats/codec/AdtsHeader.h"
#include "core/formats/codec/DtsHeader.h"
#include "core/formats/codec/MpegAudioHeader.h"
#include "core/formats/audio/ElementaryAudio.h"
#include "core/formats/audio/FrameSampler.h"

namespace qrn {
namespace {

using Bytes = std::vector<uint8_t>;

// MSB-first bits into bytes.
class BitWriter {
 public:
  // Builds headers for raw audio streams bit by bit with BitWriter and checks them at three
  // levels. First, each frame-header reader is run against a table of valid and reserved headers.
  // Second, appendFrame, repeated and id3v2 build whole streams that parseAdts, parseAc3, parseDts
  // and parseMp3 read through a MediaSource over a MemoryFile; the same parsers must refuse random
  // data. Third, MP3 behind untagged junk goes through analyzeMedia and formatLines, and streams
  // too long to walk are measured by sampling: RepeatingFile and vbrMp3 bound the bytes read
  // against the expected durations.
  void put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // A new zero byte is appended only on a byte boundary, so put(0xFFF, 12) leaves 0xFF, 0xF0,
      // with the next put continuing in the low nibble.
      if (bits_ % 8 == 0) out_.push_back(0);
      out_.back() |= uint8_t((value >> i & 1) << (7 - bits_ % 8));
      ++bits_;
    }
  }
  Bytes take(size_t size) {
    // Pads with zeros up to size but never shortens, so take(0) returns exactly the bytes written.
    // It returns a copy of out_.
    out_.resize(std::max(out_.size(), size), 0);
    return out_;
  }

 private:
  Bytes out_;
  size_t bits_ = 0;
};

Bytes adts(uint32_t length, uint32_t profile = 1, uint32_t rateIndex = 4, uint32_t channels = 2, uint32_t blocks = 1) {
  BitWriter w;
  // The fields total 56 bits, exactly the 7 bytes take asks for.
  w.put(0xFFF, 12);
  w.put(0, 1);  // MPEG-4
  w.put(0, 2);  // layer
  w.put(1, 1);  // no CRC
  w.put(profile, 2);
  w.put(rateIndex, 4);
  w.put(0, 1);
  w.put(channels, 3);
  w.put(0, 4);
  // The 13-bit length is the whole frame in bytes. The 2-bit field written last holds blocks - 1,
  // so blocks runs from 1 to 4.
  w.put(length, 13);
  w.put(0x7FF, 11);
  w.put(blocks - 1, 2);
  return w.take(7);
}

// fscod, frmsizecod, bsid, then acmod with whatever fields it brings and lfeon.
Bytes ac3(uint32_t fscod, uint32_t frmsizecod, uint32_t bsid, uint32_t acmod, uint32_t lfe) {
  // Writes 51 bits before the acmod-dependent fields and lfeon. acmod 7 adds both of the first two
  // 2-bit fields to reach 56 bits, acmod 2 adds only the third to reach 54, and acmod 1 adds none.
  // take(8) then pads the result to 64 bits.
  BitWriter w;
  w.put(0x0B77, 16);
  w.put(0, 16);  // CRC
  w.put(fscod, 2);
  w.put(frmsizecod, 6);
  w.put(bsid, 5);
  w.put(0, 3);  // bsmod
  w.put(acmod, 3);
  if ((acmod & 1) && acmod != 1) w.put(0, 2);
  if (acmod & 4) w.put(0, 2);
  if (acmod == 2) w.put(0, 2);
  w.put(lfe, 1);
  return w.take(8);
}

Bytes eac3(uint32_t strmtyp, uint32_t substream, uint32_t bytes, uint32_t fscod, uint32_t blocksOrRate,
           uint32_t acmod, uint32_t lfe) {
  // The frame size is written as bytes / 2 - 1, so 384 bytes becomes 191. blocksOrRate is two bits
  // that, per the cases below, act as a reduced-rate code when fscod is 3.
  BitWriter w;
  w.put(0x0B77, 16);
  w.put(strmtyp, 2);
  w.put(substream, 3);
  w.put(bytes / 2 - 1, 11);
  w.put(fscod, 2);
  w.put(blocksOrRate, 2);
  w.put(acmod, 3);
  w.put(lfe, 1);
  w.put(16, 5);  // bsid
  return w.take(8);
}

// A DTS core header in 16-bit big-endian words.
Bytes dts(uint32_t blocks, uint32_t bytes, uint32_t amode, uint32_t sfreq, uint32_t rate, uint32_t lff) {
  // The header is 87 bits, padded to 24 bytes. Blocks and bytes are stored minus one in 7 and 14
  // bits, so blocks runs from 1 to 128.
  BitWriter w;
  w.put(0x7FFE8001, 32);
  w.put(1, 1);   // normal frame
  w.put(31, 5);  // no deficit samples
  w.put(0, 1);
  w.put(blocks - 1, 7);
  w.put(bytes - 1, 14);
  w.put(amode, 6);
  w.put(sfreq, 4);
  w.put(rate, 5);
  w.put(0, 5 + 3 + 1);
  w.put(1, 1);  // ASPF
  w.put(lff, 2);
  return w.take(24);
}

Bytes swapPairs(Bytes b) {
  // Turns the big-endian 16-bit words into little-endian ones. An odd trailing byte stays where it
  // is.
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// The same bits, 14 in each 16-bit word, the top two copying bit 13.
Bytes pack14(const Bytes& b) {
  // Takes the input 14 bits at a time and drops any remainder shorter than 14. A 24-byte header is
  // 192 bits, which makes 13 words, or 26 bytes. Stored this way, a frame declared as 2016 bytes
  // spans 2016 * 16 / 14 = 2304 bytes, the size the 14-bit cases expect.
  BitWriter w;
  size_t bits = b.size() * 8;
  for (size_t at = 0; at + 14 <= bits; at += 14) {
    uint32_t v = 0;
    for (size_t i = at; i < at + 14; ++i) v = v << 1 | (b[i / 8] >> (7 - i % 8) & 1);
    w.put((v & 0x2000) ? 3 : 0, 2);
    w.put(v, 14);
  }
  return w.take(0);
}

Bytes dtsSubstream(uint32_t bytes) {
  // An extension substream header whose 16-bit field holds bytes - 1. The reader reports it with
  // zero samples and no rate, so it adds no time.
  BitWriter w;
  w.put(0x64582025, 32);
  w.put(0, 8);
  w.put(0, 2);
  w.put(0, 1);  // narrow sizes
  w.put(15, 8);
  w.put(bytes - 1, 16);
  return w.take(24);
}

// Invalid rows give only name, reader, bytes and false; the remaining fields value-initialise to
// zero and are not checked.
struct HeaderCase {
  const char* name;
  FrameHeaderReader read;
  Bytes bytes;
  bool valid;
  uint32_t size, samples, rate, channels;
  const char* codec;
};

TEST(AudioFrameHeaders, DecodeTable) {
  const HeaderCase cases[] = {
      {"ADTS LC stereo", readAdtsFrame, adts(371), true, 371, 1024, 44100, 2, "AAC LC"},
      {"ADTS Main mono 48 kHz", readAdtsFrame, adts(200, 0, 3, 1), true, 200, 1024, 48000, 1, "AAC Main"},
      {"ADTS four blocks 7.1", readAdtsFrame, adts(900, 1, 8, 7, 4), true, 900, 4096, 16000, 8, "AAC LC"},
      {"ADTS reserved rate", readAdtsFrame, adts(371, 1, 15), false},
      {"ADTS shorter than its header", readAdtsFrame, adts(6), false},
      {"AC-3 48 kHz 192k stereo", readAc3Frame, ac3(0, 20, 8, 2, 0), true, 768, 1536, 48000, 2, "AC-3"},
      {"AC-3 44.1 kHz padded 5.1", readAc3Frame, ac3(1, 21, 8, 7, 1), true, 836, 1536, 44100, 6, "AC-3"},
      {"AC-3 32 kHz mono", readAc3Frame, ac3(2, 0, 6, 1, 0), true, 192, 1536, 32000, 1, "AC-3"},
      {"AC-3 half rate", readAc3Frame, ac3(0, 20, 9, 2, 0), true, 768, 1536, 24000, 2, "AC-3"},
      {"AC-3 quarter rate", readAc3Frame, ac3(0, 20, 10, 2, 0), true, 768, 1536, 12000, 2, "AC-3"},
      {"AC-3 reserved rate", readAc3Frame, ac3(3, 20, 8, 2, 0), false},
      {"bsid beyond E-AC-3", readAc3Frame, ac3(0, 20, 17, 2, 0), false},
      {"AC-3 reserved frame size", readAc3Frame, ac3(0, 38, 8, 2, 0), false},
      {"E-AC-3 six blocks", readAc3Frame, eac3(0, 0, 384, 0, 3, 2, 0), true, 384, 1536, 48000, 2, "E-AC-3"},
      {"E-AC-3 one block 5.1", readAc3Frame, eac3(0, 0, 256, 1, 0, 7, 1), true, 256, 256, 44100, 6, "E-AC-3"},
      {"E-AC-3 reduced rate", readAc3Frame, eac3(0, 0, 128, 3, 1, 1, 0), true, 128, 1536, 22050, 1, "E-AC-3"},
      {"E-AC-3 dependent substream adds no time", readAc3Frame, eac3(1, 0, 384, 0, 3, 2, 0), true, 384, 0, 48000, 2,
       "E-AC-3"},
      {"E-AC-3 reserved stream type", readAc3Frame, eac3(3, 0, 384, 0, 3, 2, 0), false},
      {"E-AC-3 reserved reduced rate", readAc3Frame, eac3(0, 0, 384, 3, 3, 2, 0), false},
      {"DTS 16-bit big-endian", readDtsFrame, dts(16, 2013, 9, 13, 15, 1), true, 2013, 512, 48000, 6, "DTS"},
      {"DTS 16-bit little-endian", readDtsFrame, swapPairs(dts(16, 2013, 2, 8, 24, 0)), true, 2013, 512, 44100, 2, "DTS"},
      {"DTS 14-bit big-endian", readDtsFrame, pack14(dts(16, 2016, 2, 8, 22, 0)), true, 2304, 512, 44100, 2, "DTS"},
      {"DTS 14-bit little-endian", readDtsFrame, swapPairs(pack14(dts(16, 2016, 0, 13, 22, 0))), true, 2304, 512,
       48000, 1, "DTS"},
      {"DTS too few blocks", readDtsFrame, dts(5, 2013, 2, 13, 15, 0), false},
      {"DTS invalid rate", readDtsFrame, dts(16, 2013, 2, 4, 15, 0), false},
      {"DTS reserved LFE", readDtsFrame, dts(16, 2013, 2, 13, 15, 3), false},
      {"DTS-HD substream", readDtsFrame, dtsSubstream(3000), true, 3000, 0, 0, 0, "DTS-HD"},
      {"MP3 128k stereo", readMpegAudioFrame, {0xFF, 0xFB, 0x90, 0x64}, true, 417, 1152, 44100, 2, "MP3"},
      {"MP2 mono 48 kHz", readMpegAudioFrame, {0xFF, 0xFD, 0x44, 0xC4}, true, 192, 1152, 48000, 1, "MP2"},
      {"MPEG audio free format", readMpegAudioFrame, {0xFF, 0xFB, 0x00, 0x64}, false},
      {"MPEG audio reserved bit rate", readMpegAudioFrame, {0xFF, 0xFB, 0xF0, 0x64}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioFrame f;
    ASSERT_EQ(c.read(c.bytes.data(), c.bytes.size(), f), c.valid);
    if (!c.valid) continue;
    // Cut before its header ends, no header is taken.
    size_t need = c.read == readAdtsFrame         ? kAdtsHeaderBytes
                  : c.read == readAc3Frame        ? kAc3HeaderBytes
                  : c.read == readMpegAudioFrame ? kMpegAudioHeaderBytes
                                                  : kDtsHeaderBytes;
    // Every prefix shorter than the header, down to zero bytes, must be refused, even though the
    // full bytes are valid.
    for (size_t n = 0; n < need; ++n) {
      AudioFrame cut;
      EXPECT_FALSE(c.read(c.bytes.data(), n, cut)) << n << " bytes";
    }
    EXPECT_EQ(f.size, c.size);
    EXPECT_EQ(f.samples, c.samples);
    EXPECT_EQ(f.sampleRate, c.rate);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_STREQ(f.codec, c.codec);
  }
}

// Frames of the given header bytes, each padded with zeros to its size.
void appendFrame(Bytes& out, const Bytes& header, size_t size) {
  size_t at = out.size();
  out.resize(at + size, 0);
  // A header longer than size is cut to size; whatever size leaves after the header is zeros.
  std::copy(header.begin(), header.begin() + std::min(header.size(), size), out.begin() + at);
}

// out is taken by value, so a junk or tag prefix passed in ends up before the frames.
Bytes repeated(const Bytes& header, size_t size, int count, Bytes out = {}) {
  for (int i = 0; i < count; ++i) appendFrame(out, header, size);
  return out;
}

Bytes id3v2(size_t body) {
  Bytes tag = {'I', 'D', '3', 3, 0, 0};
  // The body length goes out as four 7-bit groups, most significant first: 100 gives 0, 0, 0, 100
  // and 500 gives 0, 0, 3, 116. The tag is then 10 + body bytes long.
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(uint8_t(body >> shift & 0x7F));
  tag.resize(10 + body, 0);
  return tag;
}

using Parser = bool (*)(MediaSource&, MediaInfo&);

struct StreamCase {
  const char* name;
  Parser parse;
  Bytes file;
  const char* container;
  const char* codec;
  uint32_t rate, channels;
  double duration;
};

TEST(RawAudioStreams, FoundAndTimed) {
  Bytes eac3Pairs;
  for (int i = 0; i < 50; ++i) {
    // Each independent 384-byte frame is followed by a dependent 256-byte one. Only the
    // independent frames add 1536 samples each, so 50 pairs last 50 * 1536 / 48000 = 1.6 seconds.
    appendFrame(eac3Pairs, eac3(0, 0, 384, 0, 3, 2, 0), 384);
    appendFrame(eac3Pairs, eac3(1, 0, 256, 0, 3, 2, 0), 256);
  }
  Bytes dtsHd;
  for (int i = 0; i < 20; ++i) {
    // The duration counts only the 512 samples of each core frame; the 3000-byte substreams only
    // change the codec to DTS-HD.
    appendFrame(dtsHd, dts(16, 2013, 2, 13, 15, 0), 2013);
    appendFrame(dtsHd, dtsSubstream(3000), 3000);
  }
  Bytes damaged = repeated(ac3(0, 20, 8, 2, 0), 768, 60);
  // The third 768-byte frame becomes all 0xFF, and the expected duration counts the 59 intact
  // frames.
  std::fill(damaged.begin() + 2 * 768, damaged.begin() + 3 * 768, 0xFF);
  Bytes junk = id3v2(100);
  // A 110-byte ID3v2 tag followed by 1000 bytes of 0x55 that match no frame.
  junk.resize(junk.size() + 1000, 0x55);
  const StreamCase cases[] = {
      {"ADTS", parseAdts, repeated(adts(371), 371, 100), "ADTS AAC", "AAC LC", 44100, 2, 100 * 1024 / 44100.0},
      {"ADTS after ID3v2 and junk", parseAdts, repeated(adts(300, 1, 3, 1), 300, 50, junk), "ADTS AAC", "AAC LC",
       48000, 1, 50 * 1024 / 48000.0},
      {"AC-3 after ID3v2", parseAc3, repeated(ac3(0, 20, 8, 7, 1), 768, 60, id3v2(500)), "AC-3", "AC-3", 48000, 6,
       60 * 1536 / 48000.0},
      {"AC-3 whose third frame is damaged: the rest still counts", parseAc3, damaged, "AC-3", "AC-3", 48000, 2,
       59 * 1536 / 48000.0},
      {"E-AC-3 with dependent substreams", parseAc3, eac3Pairs, "E-AC-3", "E-AC-3", 48000, 2, 50 * 1536 / 48000.0},
      {"DTS", parseDts, repeated(dts(16, 2013, 2, 13, 15, 1), 2013, 30), "DTS", "DTS", 48000, 3, 30 * 512 / 48000.0},
      {"DTS 14-bit", parseDts, repeated(pack14(dts(16, 2016, 2, 8, 22, 0)), 2304, 30), "DTS", "DTS", 44100, 2,
       30 * 512 / 44100.0},
      {"DTS with extension substreams", parseDts, dtsHd, "DTS", "DTS-HD", 48000, 2, 20 * 512 / 48000.0},
      {"MP3 after ID3v2 and junk", parseMp3, repeated({0xFF, 0xFB, 0x90, 0x64}, 417, 40, junk), "MP3", "MP3", 44100,
       2, 40 * 1152 / 44100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    MediaSource src(file);
    MediaInfo info;
    ASSERT_TRUE(c.parse(src, info));
    EXPECT_EQ(info.container, c.container);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, c.codec);
    EXPECT_EQ(info.streams[0].sampleRate, c.rate);
    EXPECT_EQ(info.streams[0].channels, c.channels);
    EXPECT_NEAR(info.duration, c.duration, 1e-9);
    EXPECT_FALSE(info.truncated);
  }
}

Bytes noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto& x : b) {
    // A fixed linear congruential step keeps each seed's bytes the same on every run; each byte is
    // bits 16 to 23 of the state.
    seed = seed * 1103515245 + 12345;
    x = uint8_t(seed >> 16);
  }
  return b;
}

// A lone header, or one among random bytes, is not a stream.
TEST(RawAudioStreams, RandomDataIsNotTaken) {
  // Every parser must refuse every file below.
  Parser parsers[] = {parseAdts, parseAc3, parseDts, parseMp3};
  std::vector<std::pair<const char*, Bytes>> files = {{"random", noise(64 * 1024, 1)}};
  const std::pair<const char*, Bytes> headers[] = {
      {"ADTS", adts(371)}, {"AC-3", ac3(0, 20, 8, 2, 0)}, {"DTS", dts(16, 2013, 2, 13, 15, 0)},
      {"MP3", {0xFF, 0xFB, 0x90, 0x64}}};
  // Each header is written over the start of one random block, and a second file puts the same
  // random bytes, less the first, behind an ID3v2 tag.
  for (const auto& [name, header] : headers) {
    Bytes b = noise(64 * 1024, 7);
    std::copy(header.begin(), header.end(), b.begin());
    files.emplace_back(name, b);
    Bytes tagged = id3v2(64);
    tagged.insert(tagged.end(), b.begin() + 1, b.end());
    files.emplace_back(name, tagged);
  }
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    for (Parser parse : parsers) {
      MemoryFile file(bytes);
      MediaSource src(file);
      MediaInfo info;
      EXPECT_FALSE(parse(src, info));
    }
  }
}

// Junk before the first MP3 frame with no tag to say so: the file no parser
// knows is searched last, within a bound, for the first position from which
// several frames follow each other; where the bound stops the search first,
// the unknown file says what was left out.
TEST(RawAudioStreams, Mp3AfterJunkWithoutATag) {
  // Each case puts its junk before 40 frames of 417 bytes; found cases expect 40 * 1152 / 44100
  // seconds and an empty leftOut.
  const Bytes frame = {0xFF, 0xFB, 0x90, 0x64};
  Bytes lone = Bytes(900, 0);
  // 900 zeros, one header, then spaces up to 1500 bytes. The header has no frame after it at its
  // size, so the stream must be found later.
  lone.insert(lone.end(), frame.begin(), frame.end());  // one header alone does not start the stream
  lone.resize(1500, 0x20);
  const struct {
    const char* name;
    Bytes junk;
    bool found;
    const char* note;
  } cases[] = {
      {"zeros", Bytes(1500, 0), true, nullptr},
      {"the end of a cut frame", noise(300, 3), true, nullptr},
      {"a lone header before", lone, true, nullptr},
      {"60 KiB of another file", noise(60 * 1024, 5), true, nullptr},
      {"beyond the bound", Bytes(kMaxMp3LeadingJunk + 1000, 0), false,
       "Note: left out: bytes after the first 64 KiB, searched for MPEG audio frames."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(repeated(frame, 417, 40, c.junk));
    MediaInfo info = analyzeMedia(file, 0);
    ASSERT_EQ(info.recognised, c.found);
    std::vector<std::string> lines = formatLines(info);
    if (c.note) EXPECT_EQ(lines.back(), c.note);
    if (!c.found) continue;
    EXPECT_EQ(info.container, "MP3");
    EXPECT_EQ(info.streams[0].sampleRate, 44100u);
    EXPECT_NEAR(info.duration, 40 * 1152 / 44100.0, 1e-9);
    EXPECT_TRUE(info.leftOut.empty());
  }
  // Random bytes past the bound: unknown, and said so.
  MemoryFile random(noise(kMaxMp3LeadingJunk * 2, 9));
  MediaInfo info = analyzeMedia(random, 0);
  EXPECT_FALSE(info.recognised);
  EXPECT_EQ(info.leftOut.size(), 1u);
}

// The same frame over and over, to any size, counting what is read.
class RepeatingFile : public FileAccess {
 public:
  RepeatingFile(Bytes unit, uint64_t size) : unit_(std::move(unit)), size_(size) {}
  uint64_t size() const override { return size_; }
  // Content depends only on the absolute offset, so frames start at every multiple of the unit
  // size. Reads at or past size return 0, and reads that cross the end are clipped. total_ adds up
  // every byte returned.
  size_t readAt(uint64_t offset, void* dst, size_t n) override {
    if (offset >= size_) return 0;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    auto* out = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < take; ++i) out[i] = unit_[(offset + i) % unit_.size()];
    total_ += take;
    return take;
  }
  uint64_t total() const { return total_; }

 private:
  Bytes unit_;
  uint64_t size_;
  uint64_t total_ = 0;
};

TEST(FrameSampler, ConstantRateStreamsOfGigabytes) {
  const struct {
    const char* name;
    Parser parse;
    Bytes frame;
    double frameSeconds;
  } cases[] = {
      {"AC-3", parseAc3, repeated(ac3(0, 20, 8, 2, 0), 768, 1), 1536 / 48000.0},
      {"ADTS", parseAdts, repeated(adts(371), 371, 1), 1024 / 44100.0},
      {"DTS", parseDts, repeated(dts(16, 2013, 2, 13, 15, 0), 2013, 1), 512 / 48000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A whole number of frames close to 4 GiB. For AC-3 that is 4294967296 / 768 = 5592405 frames,
    // about 178957 seconds, and the duration must match to a relative 1e-6.
    const uint64_t frames = (4ull << 30) / c.frame.size();
    RepeatingFile file(c.frame, frames * c.frame.size());
    MediaSource src(file);
    MediaInfo info;
    ASSERT_TRUE(c.parse(src, info));
    EXPECT_NEAR(info.duration, frames * c.frameSeconds, frames * c.frameSeconds * 1e-6);
    // A steady rate is settled by the first points.
    EXPECT_LE(file.total(), 64u * 1024);
  }
}

// MPEG-1 layer III at 44.1 kHz, the bit rate drifting between 112 and 224
// kbit/s and jittering from frame to frame as a VBR encoder's does.
Bytes vbrMp3(int frames, uint64_t& samples) {
  static const uint32_t kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  Bytes out;
  uint32_t seed = 3;
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1103515245 + 12345;
    // lround(10 + 2 sin(i / 700)) drifts between indexes 8 and 12, one cycle taking about 4400
    // frames, and the seed adds -1, 0 or +1. The clamp keeps the index within the 1 to 14 entries
    // of kKbps.
    int index = int(std::lround(10 + 2 * std::sin(i / 700.0))) + int(seed >> 16) % 3 - 1;
    index = std::clamp(index, 1, 14);
    // Integer division drops the padding byte: at 128 kbit/s, 144 * 128000 / 44100 = 417.9 gives
    // 417, the size used for the fixed MP3 frames elsewhere.
    uint32_t size = 144 * kKbps[index] * 1000 / 44100;
    appendFrame(out, {0xFF, 0xFB, uint8_t(index << 4), 0x64}, size);
  }
  // Every frame carries 1152 samples, so the exact duration is frames * 1152 / 44100.
  samples = uint64_t(frames) * 1152;
  return out;
}

TEST(FrameSampler, VariableRateMp3WithoutXing) {
  const struct {
    const char* name;
    int frames;
    bool counted;
    double tolerance;  // relative
  } cases[] = {
      {"small: every frame counted", 200, true, 1e-9},
      {"minutes: sampled", 20000, false, 0.005},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t samples;
    MemoryFile file(vbrMp3(c.frames, samples));
    MediaSource src(file);
    MediaInfo info;
    ASSERT_TRUE(parseMp3(src, info));
    double want = samples / 44100.0;
    EXPECT_NEAR(info.duration, want, want * c.tolerance);
    // When sampling, at most one cache block per sample point plus two more blocks may be read.
    if (!c.counted) EXPECT_LE(src.bytesRead(), kMostSamplePoints * kCacheBlock + 2 * kCacheBlock);
  }
}

}  // namespace
}  // namespace qrn
