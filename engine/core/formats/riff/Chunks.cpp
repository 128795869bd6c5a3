#include "Chunks.h"

#include "../../ByteReader.h"
#include "WaveFormat.h"

namespace qrn {

namespace {

constexpr size_t kChunkHeader = 8;
// The header with a list's type: id, size, form.
constexpr size_t kListHeader = 12;

}  // namespace

bool isPlausibleChunkId(uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    uint8_t c = static_cast<uint8_t>(id >> (8 * i));
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

ChunkWalk::ChunkWalk(MediaSource& src, uint64_t begin, uint64_t end, bool beyondEnd)
    : src_(src), pos_(begin), end_(end), beyondEnd_(beyondEnd) {}

bool ChunkWalk::readHeader(uint64_t at, ChunkRef& out) {
  std::vector<uint8_t> h = src_.read(at, kListHeader);
  if (h.size() < kChunkHeader) return false;
  ByteReader r(h.data(), h.size());
  out = ChunkRef{};
  out.id = r.le32();
  out.size = r.le32();
  out.offset = at + kChunkHeader;
  if (!isPlausibleChunkId(out.id)) return false;
  if ((out.id == fourCc("LIST") || out.id == fourCc("RIFF")) && r.has(4)) out.form = r.le32();
  return true;
}

bool ChunkWalk::lastRunsPastFile() const {
  if (!haveLast_ || last_.offset - kChunkHeader >= end_) return false;
  return src_.size() < last_.offset || last_.size > src_.size() - last_.offset;
}

bool ChunkWalk::next(ChunkRef& out) {
  if (done_) return false;
  const uint64_t fileSize = src_.size();
  bool oddPad = false;
  if (haveLast_) {
    // Nothing follows a body that runs past the end of the file.
    if (last_.size > fileSize - last_.offset) {
      done_ = true;
      return false;
    }
    // Bodies of odd size are followed by one pad byte.
    oddPad = last_.size & 1;
    pos_ = last_.offset + last_.size + (oddPad ? 1 : 0);
  }
  done_ = true;
  if (count_ >= kMaxChunksPerWalk) return false;
  uint64_t limit = beyondEnd_ && fileSize > end_ ? fileSize : end_;
  if (pos_ >= limit || limit - pos_ < kChunkHeader) return false;
  if (fileSize <= pos_ || fileSize - pos_ < kChunkHeader) {
    // Room for a whole header was declared but the file stops short of it.
    if (pos_ < end_ && end_ - pos_ >= kChunkHeader) endedEarly_ = true;
    return false;
  }
  ChunkRef c;
  bool found = readHeader(pos_, c);
  // Some writers leave out the pad byte after an odd-sized body.
  if (!found && oddPad) found = readHeader(pos_ - 1, c);
  if (!found) return false;
  bool inDeclared = c.offset - kChunkHeader < end_;
  if (c.size > fileSize - c.offset) {
    // Past the declared end only whole chunks count: trailing bytes that
    // happen to look like a header do not belong to the structure.
    if (!inDeclared) return false;
    c.cut = true;
  } else if (!beyondEnd_ && c.size > end_ - c.offset) {
    // A child running past its parent list is damage.
    return false;
  }
  ++count_;
  haveLast_ = true;
  last_ = c;
  out = c;
  done_ = false;
  return true;
}

namespace {

// Larger fmt chunks carry codec data the stream line does not need.
constexpr size_t kMaxFormatChunk = 256;

}  // namespace

bool readFormatChunk(MediaSource& src, const ChunkRef& fmt, WaveFormat& out) {
  std::vector<uint8_t> body = readChunkBody(src, fmt, kMaxFormatChunk);
  return readWaveFormat(ByteReader(body.data(), body.size()), out);
}

std::vector<uint8_t> readChunkBody(MediaSource& src, const ChunkRef& chunk, size_t cap) {
  size_t n = chunk.size < cap ? static_cast<size_t>(chunk.size) : cap;
  return src.read(chunk.offset, n);
}

}  // namespace qrn
