// DSDIFF: an IFF-like FRM8 form of big-endian chunks with 64-bit sizes,
// bodies padded to even, walked by the shared chunk walker. PROP's FS, CHNL
// and CMPR give the stream; the DSD chunk's size (or, compressed, the DST
// chunk's FRTE frame count) its length; COMT, DIIN and an ID3 chunk (mostly
// after the sound data, sometimes appended past the form's declared end)
// the tags.
#include <string>
#include <utility>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../../Tags.h"
#include "../Formats.h"
#include "../common/BigEndianCode.h"
#include "../common/ChunkWalker.h"
#include "../tags/Id3.h"
#include "DsdRate.h"
#include "DsdiffText.h"

namespace qrn {

namespace {

constexpr size_t kChunkHeader = 12;
constexpr size_t kFormHeader = kChunkHeader + 4;
// Bytes of a property chunk read: FS 4, CHNL 2 (the channel ids after them
// are not needed), CMPR's code.
constexpr size_t kMaxPropertyRead = 4;
// FRTE: the frame count and the frames per second.
constexpr size_t kFrteSize = 6;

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

// What the walks found, and whether the file ended inside one of them.
struct Form {
  Sound sound;
  bool haveProperties = false;
  std::vector<std::pair<std::string, std::string>> texts;
  uint64_t id3 = 0, id3End = 0;  // the ID3 chunk's body; 0 = none
  bool cut = false;
};

// The chunks inside a chunk's body (after a list type of `typeBytes`).
ChunkWalk walkIn(MediaSource& src, const ChunkRef& c, uint64_t typeBytes = 0) {
  return ChunkWalk(src, kDsdiffChunks, c.offset + typeBytes, c.offset + c.size);
}

void readProperties(MediaSource& src, const ChunkRef& prop, Form& f) {
  ChunkWalk walk = walkIn(src, prop, 4);
  ChunkRef c;
  while (walk.next(c)) {
    std::vector<uint8_t> b = readChunkBody(src, c, kMaxPropertyRead);
    ByteReader r(b.data(), b.size());
    if (c.id == bigEndianCode("FS  ")) f.sound.rate = r.be32();
    if (c.id == bigEndianCode("CHNL")) f.sound.channels = r.be16();
    if (c.id == bigEndianCode("CMPR") && b.size() >= 4) f.sound.compression = r.be32();
  }
  f.haveProperties = true;
  f.cut = f.cut || walk.fileEndedEarly();
}

void readDstFrames(MediaSource& src, const ChunkRef& dst, Sound& s) {
  s.dstBytes = dst.size;
  ChunkWalk walk = walkIn(src, dst);
  ChunkRef c;
  // FRTE comes first; the frames follow.
  if (!walk.next(c) || c.id != bigEndianCode("FRTE")) return;
  std::vector<uint8_t> b = readChunkBody(src, c, kFrteSize);
  ByteReader r(b.data(), b.size());
  s.dstFrames = r.be32();
  s.dstFrameRate = r.be16();
  if (r.failed()) s.dstFrames = s.dstFrameRate = 0;
}

void readEditedMaster(MediaSource& src, const ChunkRef& diin, Form& f) {
  ChunkWalk walk = walkIn(src, diin);
  ChunkRef c;
  while (walk.next(c)) {
    const char* key = c.id == bigEndianCode("DIAR") ? "artist" : c.id == bigEndianCode("DITI") ? "title" : nullptr;
    if (!key) continue;
    std::vector<uint8_t> b = readChunkBody(src, c, kMaxDsdiffText);
    f.texts.emplace_back(key, readDsdiffCountedText(b.data(), b.size()));
  }
}

void takeChunk(MediaSource& src, const ChunkRef& c, Form& f) {
  switch (c.id) {
    case bigEndianCode("PROP"): readProperties(src, c, f); break;
    case bigEndianCode("DSD "):
      f.sound.dsdBytes = c.size;
      f.sound.haveDsd = true;
      break;
    case bigEndianCode("DST "): readDstFrames(src, c, f.sound); break;
    case bigEndianCode("DIIN"): readEditedMaster(src, c, f); break;
    case bigEndianCode("ID3 "):
      f.id3 = c.offset;
      f.id3End = c.offset + c.size;
      break;
    case bigEndianCode("COMT"): {
      std::vector<uint8_t> b = readChunkBody(src, c, kMaxDsdiffText);
      for (auto& comment : readDsdiffComments(b.data(), b.size())) f.texts.push_back(std::move(comment));
      break;
    }
    default: break;
  }
}

StreamInfo soundStream(const Sound& s) {
  bool dst = s.compression == bigEndianCode("DST ");
  bool raw = s.compression == bigEndianCode("DSD ");
  StreamInfo out = dsdStream(dst ? "DST" : raw ? "DSD" : bigEndianCodeText(s.compression), s.rate, s.channels);
  if (dst && s.dstFrames && s.dstFrameRate) {
    out.duration = double(s.dstFrames) / s.dstFrameRate;
    out.bitRate = bitRateOf(s.dstBytes, out.duration);
  } else if (raw && s.haveDsd && s.rate && s.channels) {
    // One bit per sample and channel.
    out.duration = double(s.dsdBytes) * 8 / (double(s.rate) * s.channels);
  } else if (!raw) {
    // Compressed: the one-bit rate says nothing of the bytes.
    out.bitRate = 0;
  }
  return out;
}

}  // namespace

bool dsdiffSignature(const uint8_t* head, size_t n) {
  return n >= kFormHeader && ByteReader::loadBe32(head) == bigEndianCode("FRM8") &&
         ByteReader::loadBe32(head + kChunkHeader) == bigEndianCode("DSD ");
}

bool parseDsdiff(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!dsdiffSignature(probe.data(), probe.size())) return false;
  uint64_t formSize = ByteReader(probe.data() + 4, 8).be64();
  info.container = "DSDIFF";
  uint64_t declaredEnd = formSize > UINT64_MAX - kChunkHeader ? UINT64_MAX : kChunkHeader + formSize;
  // Taggers append an ID3 chunk without growing the form: the walk goes on.
  ChunkWalk walk(src, kDsdiffChunks, kFormHeader, declaredEnd, true);
  Form f;
  ChunkRef c;
  while (walk.next(c)) takeChunk(src, c, f);
  info.truncated = f.cut || walk.fileEndedEarly();
  noteChunkBound(walk, info);
  // The ID3 frames are the richer source: they go first and win.
  if (f.id3) readId3v2At(src, f.id3, info, f.id3End);
  for (const auto& [key, value] : f.texts) addTag(info, key, value);
  if (!f.haveProperties) return true;
  StreamInfo s = soundStream(f.sound);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
