// AVI: the main header (avih) and, per stream list, strh, strf (video
// BITMAPINFOHEADER or audio WAVEFORMATEX), vprp and strn; OpenDML's dmlh
// frame count for files beyond the first RIFF (AVIX extensions); LIST INFO
// tags before or after the movi list. Chunk headers are walked by positioned
// reads: JUNK, movi, idx1 and the AVIX RIFFs are stepped over by their sizes.
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "../tags/TextDecoding.h"
#include "InfoTags.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

// Streams beyond this are not listed.
constexpr size_t kMaxStreams = 32;
// Bodies read: the fixed headers, the format blocks' leading fields, a
// stream name.
constexpr size_t kAvihSize = 56;
constexpr size_t kStrhSize = 56;
constexpr size_t kMaxStreamFormat = 256;
constexpr size_t kVprpSize = 36;
constexpr size_t kMaxStreamName = 256;

// The small chunks of one stream list.
struct StreamChunks {
  std::vector<uint8_t> strh, strf, vprp, strn;
};

StreamInfo decodeStream(const StreamChunks& c) {
  ByteReader h(c.strh.data(), c.strh.size());
  uint32_t type = h.le32();
  uint32_t handler = h.le32();
  h.skip(12);  // flags, priority, language, initial frames
  uint32_t scale = h.le32();
  uint32_t rate = h.le32();
  h.skip(4);  // start
  uint32_t length = h.le32();
  ByteReader format(c.strf.data(), c.strf.size());

  StreamInfo s;
  if (type == fourCc("vids")) {
    s.kind = StreamKind::Video;
    uint32_t compression = handler;
    if (format.has(20)) {
      format.skip(4);  // biSize
      s.width = format.le32();
      int32_t height = static_cast<int32_t>(format.le32());
      // A negative height marks a top-down bitmap.
      s.height = static_cast<uint32_t>(height < 0 ? -int64_t(height) : height);
      format.skip(4);  // planes, bit count
      compression = format.le32();
    }
    nameBitmapCompression(compression, s);
    if (scale && rate) {
      s.frameRate = double(rate) / scale;
      s.duration = double(length) * scale / rate;
    }
    if (s.width && s.height) {
      uint32_t darNum = s.width, darDen = s.height;
      ByteReader v(c.vprp.data(), c.vprp.size());
      v.skip(20);  // format token, standard, refresh rate, totals
      uint32_t aspect = v.le32();
      if (!v.failed() && (aspect >> 16) && (aspect & 0xFFFF)) {
        darNum = aspect >> 16;
        darDen = aspect & 0xFFFF;
      }
      uint32_t g = std::gcd(darNum, darDen);
      s.darNum = darNum / g;
      s.darDen = darDen / g;
    }
  } else if (type == fourCc("auds")) {
    WaveFormat wf;
    if (readWaveFormat(format, wf)) s = waveFormatStream(wf);
    s.kind = StreamKind::Audio;
    // For audio, length counts blocks of sampleSize bytes or frames.
    if (scale && rate) s.duration = double(length) * scale / rate;
  } else if (type == fourCc("txts")) {
    s.kind = StreamKind::Subtitle;
  }
  if (!c.strn.empty()) s.title = utf8OrLatin1(c.strn.data(), c.strn.size());
  return s;
}

StreamInfo readStreamList(MediaSource& src, const ChunkRef& list) {
  StreamChunks chunks;
  ChunkWalk walk = listWalk(src, kRiffChunks, list);
  ChunkRef c;
  while (walk.next(c)) {
    if (c.id == fourCc("strh")) chunks.strh = readChunkBody(src, c, kStrhSize);
    else if (c.id == fourCc("strf")) chunks.strf = readChunkBody(src, c, kMaxStreamFormat);
    else if (c.id == fourCc("vprp")) chunks.vprp = readChunkBody(src, c, kVprpSize);
    else if (c.id == fourCc("strn")) chunks.strn = readChunkBody(src, c, kMaxStreamName);
  }
  return decodeStream(chunks);
}

struct MainHeader {
  bool found = false;
  uint32_t usPerFrame = 0;
  uint32_t totalFrames = 0;   // of the first RIFF only
  uint32_t odmlFrames = 0;    // of the whole file (OpenDML dmlh); 0 = none
  bool endedEarly = false;
};

void readHeaderList(MediaSource& src, const ChunkRef& hdrl, MainHeader& main, MediaInfo& info) {
  main.found = true;
  ChunkWalk walk = listWalk(src, kRiffChunks, hdrl);
  ChunkRef c;
  while (walk.next(c)) {
    if (c.id == fourCc("avih")) {
      std::vector<uint8_t> b = readChunkBody(src, c, kAvihSize);
      ByteReader r(b.data(), b.size());
      main.usPerFrame = r.le32();
      r.skip(12);  // max bytes per second, padding, flags
      main.totalFrames = r.le32();
    } else if (c.id == fourCc("LIST") && c.form == fourCc("strl")) {
      if (info.streams.size() < kMaxStreams) info.streams.push_back(readStreamList(src, c));
      else noteLeftOut(info, "streams after the first " + std::to_string(kMaxStreams));
    } else if (c.id == fourCc("LIST") && c.form == fourCc("odml")) {
      ChunkWalk odml = listWalk(src, kRiffChunks, c);
      ChunkRef d;
      while (odml.next(d)) {
        if (d.id != fourCc("dmlh")) continue;
        std::vector<uint8_t> b = readChunkBody(src, d, 4);
        if (b.size() == 4) main.odmlFrames = ByteReader::loadLe32(b.data());
      }
    }
  }
  main.endedEarly = walk.fileEndedEarly();
  noteChunkBound(walk, info);
}

}  // namespace

bool aviSignature(const uint8_t* head, size_t n) {
  return n >= 12 && ByteReader::loadLe32(head) == fourCc("RIFF") && ByteReader::loadLe32(head + 8) == fourCc("AVI ");
}

bool parseAvi(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!aviSignature(probe.data(), probe.size())) return false;
  info.container = "AVI";
  MainHeader main;
  ChunkRef infoList;
  bool haveInfo = false;
  // The first RIFF holds the headers; OpenDML files go on in RIFF AVIX
  // chunks after it, each a movi list of its own.
  ChunkWalk top(src, kRiffChunks, 0, kToFileEnd);
  ChunkRef riff;
  for (bool first = true; top.next(riff); first = false) {
    if (riff.id != fourCc("RIFF") || riff.form != (first ? fourCc("AVI ") : fourCc("AVIX"))) break;
    if (riff.cut) info.truncated = true;
    if (!first) continue;
    // A size of 0 or all ones: a writer that stopped before it could fill
    // it in; the headers still follow.
    if (riff.size == 0 || riff.size == kUnknownChunkSize) riff.size = src.size() - riff.offset;
    ChunkWalk walk = listWalk(src, kRiffChunks, riff);
    ChunkRef c;
    while (walk.next(c)) {
      if (c.id != fourCc("LIST")) continue;
      if (c.form == fourCc("hdrl") && !main.found) readHeaderList(src, c, main, info);
      else if (c.form == fourCc("INFO") && !haveInfo) {
        infoList = c;
        haveInfo = true;
      }
    }
    if (walk.fileEndedEarly() || main.endedEarly) info.truncated = true;
    noteChunkBound(walk, info);
  }
  noteChunkBound(top, info);
  if (haveInfo) readInfoList(src, infoList, info);
  if (!main.found) return true;

  double longest = -1;
  for (auto& s : info.streams) {
    // Beyond 1 GiB only dmlh counts the frames of every RIFF.
    if (s.kind == StreamKind::Video && s.frameRate > 0 && main.odmlFrames > s.duration * s.frameRate + 0.5)
      s.duration = main.odmlFrames / s.frameRate;
    if (s.duration > longest) longest = s.duration;
  }
  if (longest < 0 && main.usPerFrame) {
    uint32_t frames = main.odmlFrames ? main.odmlFrames : main.totalFrames;
    if (frames) longest = double(frames) * main.usPerFrame / 1e6;
  }
  info.duration = longest;
  return true;
}

}  // namespace qrn
