#include "Track.h"

#include "../common/FrameRateGuess.h"
#include "../tags/Language.h"
#include "../tags/TextDecoding.h"
#include "../codec/MpegAudioHeader.h"
#include "../codec/MpegVideoSequence.h"
#include "Box.h"
#include "DurationTally.h"
#include "LanguageCode.h"
#include "SampleEntry.h"

namespace qrn {

namespace {

// tkhd, mdhd, hdlr, elng and the like are read whole up to this size.
constexpr size_t kSmallBox = 256;
// Of a larger sample description only this much is read (its first entry's
// fields come first).
constexpr size_t kMaxSampleDescription = 16 * 1024;
// Sample-to-time entries looked at for the frame duration most samples have.
constexpr uint32_t kSttsEntriesRead = 256;
constexpr size_t kSttsEntry = 8;
// Version and flags, then the constant size (or field size) and the count.
constexpr size_t kSampleSizeHeader = 12;
constexpr size_t kMaxTrackTitle = 1024;
constexpr size_t kMaxTrackRefs = 8;
// Version and flags, the count and the first (64-bit) offset.
constexpr size_t kChunkOffsetHead = 16;

struct TrackParts {
  uint32_t timescale = 0;
  uint64_t duration = 0;
  uint32_t tkhdWidth = 0, tkhdHeight = 0;  // presentation size, integer part
  uint64_t sttsSamples = 0;                // 0 = not all entries seen
  uint32_t commonDelta = 0;                // most samples' delta; 0 = none or unknown
  uint64_t commonSamples = 0, commonTicks = 0;  // samples within a tick of it, their ticks
  std::vector<uint8_t> stsd;
  uint64_t firstChunk = 0;                 // offset of MPEG audio's first chunk; 0 = not read
  std::string language;
  std::string extendedLanguage;            // from elng (an IETF tag)
};

void readTkhd(ByteReader r, TrackParts& t, StreamInfo& out) {
  uint8_t version = r.u8();
  r.skip(3);
  r.skip(version == 1 ? 16 : 8);  // creation and modification times
  out.id = r.be32();
  // reserved, duration, reserved[2], layer, group, volume, reserved, matrix
  r.skip(4 + (version == 1 ? 8 : 4) + 8 + 8 + 36);
  t.tkhdWidth = r.be32() >> 16;
  t.tkhdHeight = r.be32() >> 16;
  if (r.failed()) t.tkhdWidth = t.tkhdHeight = 0;
}

void readMdhd(ByteReader r, TrackParts& t) {
  uint8_t version = r.u8();
  r.skip(3);
  r.skip(version == 1 ? 16 : 8);
  t.timescale = r.be32();
  t.duration = version == 1 ? r.be64() : r.be32();
  uint16_t language = r.be16() & 0x7FFF;
  if (r.failed()) {
    t.timescale = 0;
    return;
  }
  t.language = languageCode(language);
}

// declared: the body size the box claims, of which r holds the first bytes.
void readStts(ByteReader r, uint64_t declared, TrackParts& t) {
  r.skip(kFullBoxHeader);
  uint32_t count = r.be32();
  // Each entry is 8 bytes; a count beyond what the box holds is damage.
  if (r.failed() || count > (declared - r.pos()) / kSttsEntry) return;
  DurationTally tally;
  uint32_t seen = 0;
  for (; seen < count && seen < kSttsEntriesRead && r.has(kSttsEntry); ++seen) {
    uint32_t n = r.be32(), delta = r.be32();
    tally.add(delta, n);
  }
  t.commonDelta = tally.dominant();
  tally.nearby(t.commonDelta, t.commonSamples, t.commonTicks);
  if (seen == count) t.sttsSamples = tally.samples();
}

uint64_t readSampleCount(ByteReader r) {
  r.skip(kFullBoxHeader + 4);
  uint32_t count = r.be32();
  return r.failed() ? 0 : count;
}

void readChapterRefs(ByteReader tref, Track& out) {
  Box box;
  while (nextBox(tref, box)) {
    if (box.type != boxType("chap")) continue;
    while (box.body.has(4) && out.chapterTracks.size() < kMaxTrackRefs) out.chapterTracks.push_back(box.body.be32());
  }
}

std::vector<uint8_t> small(MediaSource& src, const PlacedBox& box) { return readBody(src, box, kSmallBox); }

// True for the names a sample entry gives MPEG audio.
bool namesMpegAudio(const std::string& codec) { return codec.find(" Audio Layer ") != std::string::npos; }

// True when the first sample entry of an stsd body is MPEG audio.
bool isMpegAudioEntry(const std::vector<uint8_t>& stsd) {
  SampleEntry e;
  return readFirstSampleEntry(ByteReader(stsd.data(), stsd.size()), boxType("soun"), e) && namesMpegAudio(e.codec);
}

// The first entry of an stco (32-bit) or co64 box; 0 when there is none.
uint64_t readFirstChunkOffset(ByteReader r, bool wide) {
  r.skip(kFullBoxHeader);
  uint32_t count = r.be32();
  uint64_t offset = wide ? r.be64() : r.be32();
  return r.failed() || count == 0 ? 0 : offset;
}

// The MPEG audio frame header at offset; false when none starts there.
bool mpegAudioFrameAt(MediaSource& src, uint64_t offset, MpegAudioHeader& header) {
  uint8_t h[kMpegAudioHeaderBytes];
  return offset && src.readExact(offset, h, sizeof h) && decodeMpegAudioHeader(ByteReader::loadBe32(h), header);
}

void readStbl(MediaSource& src, const PlacedBox& stbl, TrackParts& t, Track& out) {
  BoxWalk walk(src, stbl);
  PlacedBox box;
  bool haveStsd = false, haveStts = false, haveSizes = false;
  // The sample count serves only a frame rate that the time table leaves
  // open, and the chapter count of a text track: sound needs neither.
  auto needSizes = [&] {
    if (out.handler == boxType("soun")) return false;
    return !(out.handler == boxType("vide") && t.commonDelta);
  };
  // MPEG audio's entry may say two channels for a mono stream: its first
  // frame, where the first chunk starts, tells.
  bool needChunks = false;
  // The chunk offsets (but for that) and the other tables are not needed.
  while (!(haveStsd && haveStts && (haveSizes || !needSizes()) && !needChunks) && walk.next(box)) {
    switch (box.type) {
      case boxType("stsd"):
        t.stsd = readBody(src, box, kMaxSampleDescription);
        haveStsd = true;
        needChunks = out.handler == boxType("soun") && isMpegAudioEntry(t.stsd);
        break;
      case boxType("stco"):
      case boxType("co64"): {
        auto b = readBody(src, box, kChunkOffsetHead);
        t.firstChunk = readFirstChunkOffset(ByteReader(b.data(), b.size()), box.type == boxType("co64"));
        needChunks = false;
        break;
      }
      case boxType("stts"): {
        auto b = readBody(src, box, 2 * kFullBoxHeader + kSttsEntriesRead * kSttsEntry);
        readStts(ByteReader(b.data(), b.size()), box.bodySize(), t);
        haveStts = true;
        break;
      }
      case boxType("stsz"):
      case boxType("stz2"): {
        auto b = readBody(src, box, kSampleSizeHeader);
        out.sampleCount = readSampleCount(ByteReader(b.data(), b.size()));
        haveSizes = true;
        break;
      }
      default: break;  // sample tables are stepped over
    }
  }
}

void readMdia(MediaSource& src, const PlacedBox& mdia, TrackParts& t, Track& out) {
  BoxWalk walk(src, mdia);
  PlacedBox box;
  while (walk.next(box)) {
    switch (box.type) {
      case boxType("mdhd"): {
        auto b = small(src, box);
        readMdhd(ByteReader(b.data(), b.size()), t);
        break;
      }
      case boxType("hdlr"): {
        auto b = small(src, box);
        ByteReader h(b.data(), b.size());
        h.skip(kFullBoxHeader + 4);
        uint32_t type = h.be32();
        if (!h.failed() && !out.handler) out.handler = type;
        break;
      }
      case boxType("elng"): {
        auto b = small(src, box);
        if (b.size() > kFullBoxHeader)
          t.extendedLanguage = iso639FromTag(utf8OrLatin1(b.data() + kFullBoxHeader, b.size() - kFullBoxHeader));
        break;
      }
      case boxType("minf"): {
        BoxWalk inner(src, box);
        PlacedBox child;
        while (inner.next(child))
          if (child.type == boxType("stbl")) readStbl(src, child, t, out);
        break;
      }
      default: break;
    }
  }
}

// The track's name, and the iTunes items GStreamer's muxers put in the
// track's own meta box.
void readTrackUserData(MediaSource& src, const PlacedBox& udta, Track& out) {
  BoxWalk walk(src, udta);
  PlacedBox box;
  while (walk.next(box)) {
    if (box.type == boxType("meta")) {
      readMeta(src, box, out.metadata);
    } else if (box.type == boxType("name")) {
      auto b = readBody(src, box, kMaxTrackTitle);
      out.stream.title = utf8OrLatin1(b.data(), b.size());
    }
  }
}

StreamKind kindOf(uint32_t handler) {
  switch (handler) {
    case boxType("vide"): return StreamKind::Video;
    case boxType("soun"): return StreamKind::Audio;
    case boxType("sbtl"):
    case boxType("subt"):
    case boxType("text"):
    case boxType("clcp"): return StreamKind::Subtitle;
    default: return StreamKind::Data;
  }
}

// A video track's size, frame rate and display shape.
void describeVideo(const TrackParts& t, const SampleEntry& e, uint64_t sampleCount, StreamInfo& s) {
  s.width = e.width;
  s.height = e.height;
  uint64_t samples = sampleCount ? sampleCount : t.sttsSamples;
  // Sample durations are whole ticks: their sum is known to about a tick.
  if (t.timescale && t.commonDelta && t.commonTicks)
    s.frameRate = frameRateOverTicks(double(t.commonSamples), double(t.commonTicks), t.timescale);
  else if (t.timescale && t.duration && samples)
    s.frameRate = frameRateOverTicks(double(samples), double(t.duration), t.timescale);
  // Display shape: the pixel aspect box, else the track's presentation size.
  uint64_t num = 0, den = 0;
  if (e.parH && e.parV) {
    num = uint64_t(e.width) * e.parH;
    den = uint64_t(e.height) * e.parV;
  } else if (t.tkhdWidth && t.tkhdHeight) {
    num = t.tkhdWidth;
    den = t.tkhdHeight;
  }
  setDisplayRatio(num, den, s.darNum, s.darDen);
}

}  // namespace

bool readTrack(MediaSource& src, const PlacedBox& trak, Track& out) {
  TrackParts t;
  StreamInfo& s = out.stream;
  BoxWalk walk(src, trak);
  PlacedBox box;
  while (walk.next(box)) {
    switch (box.type) {
      case boxType("tkhd"): {
        auto b = small(src, box);
        readTkhd(ByteReader(b.data(), b.size()), t, s);
        break;
      }
      case boxType("tref"): {
        auto b = small(src, box);
        readChapterRefs(ByteReader(b.data(), b.size()), out);
        break;
      }
      case boxType("mdia"): readMdia(src, box, t, out); break;
      case boxType("udta"): readTrackUserData(src, box, out); break;
      default: break;  // unknown boxes are skipped
    }
  }
  SampleEntry e;
  bool haveEntry = readFirstSampleEntry(ByteReader(t.stsd.data(), t.stsd.size()), out.handler, e);
  if (out.handler == 0 && !haveEntry) return false;
  out.timescale = t.timescale;
  s.kind = kindOf(out.handler);
  s.language = t.language.empty() ? t.extendedLanguage : t.language;
  // Fragmented files leave the media duration 0: unknown here.
  if (t.timescale && t.duration) s.duration = double(t.duration) / t.timescale;
  s.codec = e.codec;
  s.profile = e.profile;
  s.bitRate = e.bitRate;
  if (s.kind == StreamKind::Audio) {
    s.sampleRate = e.sampleRate;
    s.channels = e.channels;
    s.bitDepth = e.bitDepth;
    // The entry names MPEG-1 audio of any layer; the first frame tells which
    // version and layer, and the channels. (The chunk offsets may have been
    // read for another codec, whose bytes are not to be taken for a frame.)
    MpegAudioHeader first;
    if (namesMpegAudio(e.codec) && mpegAudioFrameAt(src, t.firstChunk, first)) {
      s.codec = mpegAudioFullName(first);
      s.channels = first.channels;
    }
  }
  if (s.kind == StreamKind::Video) describeVideo(t, e, out.sampleCount, s);
  return true;
}

}  // namespace qrn
