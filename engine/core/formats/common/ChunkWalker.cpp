#include "ChunkWalker.h"

#include <algorithm>
#include <string>

namespace qrn {

namespace {

// A list's type precedes its children.
constexpr uint64_t kListType = 4;

uint64_t readNumber(const uint8_t* p, size_t n, bool bigEndian) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * (bigEndian ? n - 1 - i : i));
  return v;
}

// True when all four bytes of a chunk id are printable ASCII, as in every
// registered chunk id; zeros or binary data mean the walk has gone astray.
bool isPrintableId(const uint8_t* id) {
  return std::all_of(id, id + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

ChunkWalk::ChunkWalk(MediaSource& src, const ChunkLayout& layout, uint64_t begin, uint64_t end, bool beyondEnd)
    : src_(src), layout_(layout), pos_(begin), end_(end), beyondEnd_(beyondEnd) {}

void ChunkWalk::resize(uint64_t size) {
  last_.size = size;
  lastDeclared_ = size;
  last_.clipped = false;
}

void ChunkWalk::setEnd(uint64_t end) { end_ = end; }

uint64_t ChunkWalk::limit() const { return beyondEnd_ && src_.size() > end_ ? src_.size() : end_; }

bool ChunkWalk::readHeader(uint64_t at, ChunkRef& out) {
  const uint32_t header = layout_.headerBytes();
  std::vector<uint8_t> h = src_.read(at, header + kListType);
  if (h.size() < header) return false;
  out = ChunkRef{};
  // Four-character ids are printable; a GUID may hold any byte.
  if (layout_.idBytes == 4 && !isPrintableId(h.data())) return false;
  std::copy(h.begin(), h.begin() + layout_.idBytes, out.rawId.begin());
  out.id = static_cast<uint32_t>(readNumber(h.data(), 4, layout_.bigEndian));
  out.sizeField = readNumber(h.data() + layout_.idBytes, layout_.sizeBytes, layout_.bigEndian);
  out.size = out.sizeField;
  if (layout_.sizeCountsHeader) {
    // A size smaller than the header is damage.
    if (out.sizeField < header) return false;
    out.size -= header;
  }
  out.offset = at + header;
  if (out.size >= kListType && h.size() >= header + kListType)
    out.form = static_cast<uint32_t>(readNumber(h.data() + header, kListType, layout_.bigEndian));
  return true;
}

bool ChunkWalk::place(ChunkRef& c, uint64_t& declared) {
  const uint64_t fileSize = src_.size();
  const uint64_t bound = limit();
  bool inDeclared = c.offset - layout_.headerBytes() < end_;
  // Cut is what the chunk itself declares; its size is what its parent holds.
  c.cut = c.size > fileSize - c.offset;
  declared = c.size;
  if (c.size > bound - c.offset) {
    c.size = bound - c.offset;
    c.clipped = true;
  }
  // Past the declared end only whole chunks count: trailing bytes that
  // happen to look like a header do not belong to the structure.
  return !(c.cut && !inDeclared);
}

bool ChunkWalk::lastRunsPastFile() const {
  if (!haveLast_ || last_.offset - layout_.headerBytes() >= end_) return false;
  return src_.size() < last_.offset || lastDeclared_ > src_.size() - last_.offset;
}

bool ChunkWalk::next(ChunkRef& out) {
  if (done_) return false;
  done_ = true;
  const uint64_t fileSize = src_.size();
  const uint32_t header = layout_.headerBytes();
  uint64_t pad = 0;
  if (haveLast_) {
    // Nothing follows a body that runs past the end of the file, nor one
    // clipped to its parent.
    if (lastDeclared_ > fileSize - last_.offset || last_.clipped) return false;
    pad = (layout_.alignment - last_.size % layout_.alignment) % layout_.alignment;
    pos_ = last_.offset + last_.size + pad;
  }
  const uint64_t lim = limit();
  if (pos_ >= lim || lim - pos_ < header) return false;
  if (fileSize <= pos_ || fileSize - pos_ < header) {
    // Room for a whole header was declared but the file stops short of it
    // (a missing pad byte is not such room).
    if (end_ != kToFileEnd && pos_ < end_ && end_ - pos_ >= header) endedEarly_ = true;
    return false;
  }
  if (count_ >= kMaxChunksPerWalk) {
    boundReached_ = true;
    return false;
  }
  ChunkRef c;
  bool found = readHeader(pos_, c);
  // Some writers leave out the pad byte after an odd-sized body.
  if (!found && pad) found = readHeader(pos_ - pad, c);
  uint64_t declared = 0;
  if (!found || !place(c, declared)) return false;
  lastDeclared_ = declared;
  ++count_;
  haveLast_ = true;
  last_ = c;
  out = c;
  done_ = false;
  return true;
}

ChunkWalk listWalk(MediaSource& src, const ChunkLayout& layout, const ChunkRef& list) {
  uint64_t begin = list.offset + kListType;
  uint64_t end = list.size >= kListType ? list.offset + list.size : begin;
  return ChunkWalk(src, layout, begin, end);
}

void noteChunkBound(const ChunkWalk& walk, MediaInfo& info) {
  if (walk.boundReached()) noteLeftOut(info, "chunks after the first " + std::to_string(kMaxChunksPerWalk));
}

std::vector<uint8_t> readChunkBody(MediaSource& src, const ChunkRef& chunk, size_t cap) {
  size_t n = chunk.size < cap ? static_cast<size_t>(chunk.size) : cap;
  return src.read(chunk.offset, n);
}

}  // namespace qrn
