// DSDIFF: an IFF-like FRM8 form of big-endian chunks with 64-bit sizes,
// bodies padded to even. PROP's FS, CHNL and CMPR give the stream; the DSD
// chunk's size (or, compressed, the DST chunk's FRTE frame count) its
// length; COMT, DIIN and an ID3 chunk (mostly after the sound data) the
// tags. The chunks are walked by positioned reads of their headers, the
// sound data stepped over by its size.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../../Tags.h"
#include "../Formats.h"
#include "../common/BigEndianCode.h"
#include "../riff/Chunks.h"
#include "../tags/Id3.h"
#include "DsdRate.h"
#include "DsdiffText.h"

namespace qrn {

namespace {

constexpr size_t kChunkHeader = 12;
constexpr size_t kFormHeader = kChunkHeader + 4;
// Chunk headers read at most in one list; real files have a dozen.
constexpr int kMaxChunks = 1024;
// Bytes of a property chunk read: FS 4, CHNL 2 and four per channel, CMPR's
// code.
constexpr size_t kMaxPropertyRead = 8;
// FRTE: the frame count and the frames per second.
constexpr size_t kFrteSize = 6;

// A chunk: its id, where its body starts and how long the body says it is.
struct Chunk {
  uint32_t id = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  bool cut = false;  // the file ends inside the body
};

// Steps through the chunks of one list in [pos, end) by their headers.
class ChunkList {
 public:
  ChunkList(MediaSource& src, uint64_t begin, uint64_t end) : src_(src), pos_(begin), end_(end) {}

  // The next chunk; false at the end of the list, a damaged header, a cut
  // body (cut() then says so) or kMaxChunks.
  bool next(Chunk& out) {
    if (done_ || count_++ >= kMaxChunks || pos_ > end_ || kChunkHeader > end_ - pos_) return false;
    uint8_t h[kChunkHeader];
    if (!src_.readExact(pos_, h, sizeof h)) {
      cut_ = pos_ + kChunkHeader > src_.size();
      return false;
    }
    out.id = ByteReader::loadBe32(h);
    out.size = ByteReader(h + 4, 8).be64();
    out.offset = pos_ + kChunkHeader;
    out.cut = out.size > src_.size() - std::min(out.offset, src_.size());
    if (!isPlausibleChunkId(out.id)) return false;
    // The next header, after the body and its pad byte.
    done_ = out.cut;
    cut_ = out.cut;
    pos_ = out.cut ? end_ : out.offset + out.size + (out.size & 1);
    return true;
  }
  bool cut() const { return cut_; }

 private:
  MediaSource& src_;
  uint64_t pos_, end_;
  int count_ = 0;
  bool done_ = false;
  bool cut_ = false;
};

// The list inside a chunk whose body starts with a four-byte type (PROP),
// or none.
ChunkList listIn(MediaSource& src, const Chunk& c, size_t typeBytes = 0) {
  uint64_t end = c.offset + std::min(c.size, src.size() - std::min(c.offset, src.size()));
  return ChunkList(src, c.offset + typeBytes, end);
}

struct Sound {
  uint32_t rate = 0;
  uint32_t channels = 0;
  uint32_t compression = bigEndianCode("DSD ");
  uint64_t dsdBytes = 0;       // the DSD chunk's size
  bool haveDsd = false;
  uint32_t dstFrames = 0;      // FRTE
  uint16_t dstFrameRate = 0;
  uint64_t dstBytes = 0;
};

std::vector<uint8_t> body(MediaSource& src, const Chunk& c, size_t cap) {
  return src.read(c.offset, static_cast<size_t>(std::min<uint64_t>(c.size, cap)));
}

void readProperties(MediaSource& src, const Chunk& prop, Sound& s, bool& cut) {
  ChunkList list = listIn(src, prop, 4);
  Chunk c;
  while (list.next(c)) {
    std::vector<uint8_t> b = body(src, c, kMaxPropertyRead);
    ByteReader r(b.data(), b.size());
    if (c.id == bigEndianCode("FS  ")) s.rate = r.be32();
    if (c.id == bigEndianCode("CHNL")) s.channels = r.be16();
    if (c.id == bigEndianCode("CMPR") && b.size() >= 4) s.compression = r.be32();
  }
  cut = cut || list.cut();
}

void readDstFrames(MediaSource& src, const Chunk& dst, Sound& s) {
  s.dstBytes = dst.size;
  ChunkList list = listIn(src, dst);
  Chunk c;
  // FRTE comes first; the frames follow.
  if (!list.next(c) || c.id != bigEndianCode("FRTE")) return;
  std::vector<uint8_t> b = body(src, c, kFrteSize);
  ByteReader r(b.data(), b.size());
  s.dstFrames = r.be32();
  s.dstFrameRate = r.be16();
  if (r.failed()) s.dstFrames = s.dstFrameRate = 0;
}

void readEditedMaster(MediaSource& src, const Chunk& diin, std::vector<std::pair<std::string, std::string>>& texts) {
  ChunkList list = listIn(src, diin);
  Chunk c;
  while (list.next(c)) {
    const char* key = c.id == bigEndianCode("DIAR") ? "artist" : c.id == bigEndianCode("DITI") ? "title" : nullptr;
    if (!key) continue;
    std::vector<uint8_t> b = body(src, c, kMaxDsdiffText);
    texts.emplace_back(key, readDsdiffCountedText(b.data(), b.size()));
  }
}

StreamInfo soundStream(const Sound& s) {
  StreamInfo out;
  out.kind = StreamKind::Audio;
  bool dst = s.compression == bigEndianCode("DST ");
  bool raw = s.compression == bigEndianCode("DSD ");
  out.codec = dst ? "DST" : raw ? "DSD" : bigEndianCodeText(s.compression);
  setDsdRate(out, s.rate);
  out.channels = s.channels;
  if (dst && s.dstFrames && s.dstFrameRate) {
    out.duration = double(s.dstFrames) / s.dstFrameRate;
    out.bitRate = bitRateOf(s.dstBytes, out.duration);
  } else if (raw && s.haveDsd && s.rate && s.channels) {
    // One bit per sample and channel.
    out.duration = double(s.dsdBytes) * 8 / (double(s.rate) * s.channels);
    out.bitRate = uint64_t(s.rate) * s.channels;
  }
  return out;
}

}  // namespace

bool parseDsdiff(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  ByteReader r(probe.data(), probe.size());
  if (r.be32() != bigEndianCode("FRM8")) return false;
  uint64_t formSize = r.be64();
  if (r.be32() != bigEndianCode("DSD ") || r.failed()) return false;
  info.container = "DSDIFF";
  uint64_t declaredEnd = formSize > UINT64_MAX - kChunkHeader ? UINT64_MAX : kChunkHeader + formSize;
  bool cut = declaredEnd > src.size();
  ChunkList top(src, kFormHeader, std::min(declaredEnd, src.size()));
  Sound sound;
  std::vector<std::pair<std::string, std::string>> texts;
  uint64_t id3 = 0;
  Chunk c;
  bool haveProperties = false;
  while (top.next(c)) {
    switch (c.id) {
      case bigEndianCode("PROP"): readProperties(src, c, sound, cut); haveProperties = true; break;
      case bigEndianCode("DSD "): sound.dsdBytes = c.size; sound.haveDsd = true; break;
      case bigEndianCode("DST "): readDstFrames(src, c, sound); break;
      case bigEndianCode("DIIN"): readEditedMaster(src, c, texts); break;
      case bigEndianCode("ID3 "): id3 = c.offset; break;
      case bigEndianCode("COMT"): {
        std::vector<uint8_t> b = body(src, c, kMaxDsdiffText);
        for (auto& comment : readDsdiffComments(b.data(), b.size())) texts.push_back(std::move(comment));
        break;
      }
      default: break;
    }
  }
  info.truncated = cut || top.cut();
  // The ID3 frames are the richer source: they go first and win.
  if (id3) readId3v2At(src, id3, info);
  for (const auto& [key, value] : texts) addTag(info, key, value);
  if (!haveProperties) return true;
  StreamInfo s = soundStream(sound);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
