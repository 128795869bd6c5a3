#include "Track.h"

#include "../mpeg/VideoSequence.h"
#include "Box.h"
#include "SampleEntry.h"

namespace qrn {

namespace {

// Sample-to-time entries looked at for a constant frame duration.
constexpr uint32_t kMaxSttsEntries = 4096;
constexpr uint32_t kFullBoxHeader = 4;

struct TrackParts {
  uint32_t handler = 0;
  uint32_t timescale = 0;
  uint64_t duration = 0;
  uint32_t tkhdWidth = 0, tkhdHeight = 0;  // presentation size, integer part
  uint64_t samples = 0;
  uint32_t commonDelta = 0;                // 0 = deltas differ or unknown
  SampleEntry entry;
  bool haveEntry = false;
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
  if (r.failed()) t.timescale = 0;
}

void readStts(ByteReader r, TrackParts& t) {
  r.skip(kFullBoxHeader);
  uint32_t count = r.be32();
  // Each entry is 8 bytes; a count beyond what remains is damage.
  if (r.failed() || count > r.remaining() / 8) return;
  uint32_t seen = 0;
  bool same = true;
  for (uint32_t i = 0; i < count && i < kMaxSttsEntries; ++i, ++seen) {
    uint32_t n = r.be32(), delta = r.be32();
    t.samples += n;
    if (i == 0) t.commonDelta = delta;
    else if (delta != t.commonDelta) same = false;
  }
  if (!same || seen < count) t.commonDelta = 0;
}

void walk(ByteReader r, TrackParts& t, StreamInfo& out, bool& cut) {
  Box box;
  while (nextBox(r, box)) {
    cut = cut || box.cut;
    switch (box.type) {
      case boxType("tkhd"): readTkhd(box.body, t, out); break;
      case boxType("mdhd"): readMdhd(box.body, t); break;
      case boxType("hdlr"): {
        // MOV repeats hdlr in minf for the data reference ('alis'): the
        // media one comes first.
        if (t.handler) break;
        ByteReader h = box.body;
        h.skip(8);
        t.handler = h.be32();
        break;
      }
      case boxType("stsd"): t.haveEntry = readFirstSampleEntry(box.body, t.handler, t.entry); break;
      case boxType("stts"): readStts(box.body, t); break;
      case boxType("mdia"):
      case boxType("minf"):
      case boxType("stbl"): walk(box.body, t, out, cut); break;
      default: break;  // unknown boxes are skipped
    }
  }
}

}  // namespace

bool readTrack(ByteReader trak, StreamInfo& out, bool& cut, uint32_t& timescale) {
  TrackParts t;
  walk(trak, t, out, cut);
  timescale = t.timescale;
  if (t.handler == 0 && !t.haveEntry) return false;
  switch (t.handler) {
    case boxType("vide"): out.kind = StreamKind::Video; break;
    case boxType("soun"): out.kind = StreamKind::Audio; break;
    case boxType("sbtl"):
    case boxType("subt"):
    case boxType("text"): out.kind = StreamKind::Subtitle; break;
    default: out.kind = StreamKind::Data; break;
  }
  // Fragmented files leave the media duration 0: unknown here.
  if (t.timescale && t.duration) out.duration = double(t.duration) / t.timescale;
  const SampleEntry& e = t.entry;
  out.codec = e.codec;
  out.bitRate = e.bitRate;
  if (out.kind == StreamKind::Audio) {
    out.sampleRate = e.sampleRate;
    out.channels = e.channels;
    out.bitDepth = e.bitDepth;
  }
  if (out.kind == StreamKind::Video) {
    out.width = e.width;
    out.height = e.height;
    if (t.timescale && t.commonDelta) {
      out.frameRate = double(t.timescale) / t.commonDelta;
    } else if (t.timescale && t.duration && t.samples) {
      out.frameRate = double(t.samples) * t.timescale / double(t.duration);
    }
    // Display shape: the pixel aspect box, else the track's presentation size.
    uint64_t num = 0, den = 0;
    if (e.parH && e.parV) {
      num = uint64_t(e.width) * e.parH;
      den = uint64_t(e.height) * e.parV;
    } else if (t.tkhdWidth && t.tkhdHeight) {
      num = t.tkhdWidth;
      den = t.tkhdHeight;
    }
    if (num && den && num <= UINT32_MAX && den <= UINT32_MAX) {
      out.darNum = static_cast<uint32_t>(num);
      out.darDen = static_cast<uint32_t>(den);
      reduceRatio(out.darNum, out.darDen);
    }
  }
  return true;
}

}  // namespace qrn
