// ChunkWalker: the chunks of the id-size-body families (RIFF and RF64,
// Wave64, AIFF and AIFF-C, CAF, DSDIFF, DSF, and any other laid out the same
// way), walked by positioned reads of their headers so that a parser finds
// every chunk of a file however large the chunks before it, while it reads
// only the headers and the few small bodies it needs. Declares ChunkLayout and the layouts of
// the families, ChunkRef, ChunkWalk, listWalk, readChunkBody and
// noteChunkBound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn {

// How a family lays out a chunk header: an id, then a size, then the body.
struct ChunkLayout {
  uint8_t idBytes;        // 4 (a four-character code) or 16 (a GUID)
  uint8_t sizeBytes;      // 4 or 8
  bool bigEndian;         // byte order of the size field (and of ChunkRef::id)
  bool sizeCountsHeader;  // the size field counts the header as well as the body
  uint8_t alignment;      // bodies are padded to a multiple of this many bytes (1: no padding)

  constexpr uint32_t headerBytes() const { return uint32_t(idBytes) + sizeBytes; }
};

// RIFF, RF64 and BW64 (WAV, AVI, LIST INFO items): little-endian, odd bodies padded.
constexpr ChunkLayout kRiffChunks{4, 4, false, false, 2};
// Sony Wave64: GUID ids, 64-bit sizes that count the header, bodies padded to 8.
constexpr ChunkLayout kWave64Chunks{16, 8, false, true, 8};
// AIFF and AIFF-C: big-endian, odd bodies padded.
constexpr ChunkLayout kAiffChunks{4, 4, true, false, 2};
// Apple CAF: big-endian 64-bit sizes, no padding.
constexpr ChunkLayout kCafChunks{4, 8, true, false, 1};
// DSDIFF: big-endian 64-bit sizes, odd bodies padded.
constexpr ChunkLayout kDsdiffChunks{4, 8, true, false, 2};
// DSF: little-endian 64-bit sizes that count the header, no padding.
constexpr ChunkLayout kDsfChunks{4, 8, false, true, 1};

// Most chunk headers one walk reads, so a damaged file cannot make it step
// through millions of tiny chunks.
constexpr size_t kMaxChunksPerWalk = 1024;
// The end of a parent that declares none: the chunks run to the end of the
// file, and one that runs past it means the file ends early.
constexpr uint64_t kToFileEnd = UINT64_MAX;
// Bytes of a chunk id kept in ChunkRef (the longest id, a GUID).
constexpr size_t kMaxChunkId = 16;

// A chunk met by a walk.
struct ChunkRef {
  uint32_t id = 0;          // first four id bytes as a code in the layout's byte order
  std::array<uint8_t, kMaxChunkId> rawId{};  // the id as in the file (its first idBytes)
  uint64_t offset = 0;      // file offset of the body
  uint64_t size = 0;        // body size in bytes, clipped to the parent (not to the file)
  uint64_t sizeField = 0;   // the size field as written (unknown-size markers)
  uint32_t form = 0;        // first four body bytes as a code (a list's type); 0 when shorter
  bool cut = false;         // the file ends inside the body the chunk declares
  bool clipped = false;     // the body declared more than its parent holds
};

// Walks the chunks laid out in [begin, end) of a file. `end` is where the
// parent declares its end and may lie past the end of the file (the walk then
// reports that the file ends early); kToFileEnd when it declares none. A
// chunk that runs past the parent is returned clipped to it, and ends the
// walk; one whose declared body runs past the end of the file is cut, and
// the file ends early when it lies in the declared part. With `beyondEnd`, a top-level walk goes on past `end` to the end of
// the file, taking only chunks that fit in it (writers that append chunks
// without updating the parent's size), and the parent's end bounds nothing.
class ChunkWalk {
 public:
  ChunkWalk(MediaSource& src, const ChunkLayout& layout, uint64_t begin, uint64_t end, bool beyondEnd = false);

  // The next chunk; false at the end of the walk (the end, a damaged header
  // or kMaxChunksPerWalk).
  bool next(ChunkRef& out);
  // Replaces the body size of the chunk last returned (RF64 keeps the real
  // size in ds64, streamed data runs to the end); the walk steps over it.
  void resize(uint64_t size);
  // Ends the walk at the chunk last returned, whose header the parser found
  // damaged: it is neither stepped over nor taken as cut.
  void abandonLast() {
    haveLast_ = false;
    done_ = true;
  }
  // Moves the declared end (RF64 declares it in ds64).
  void setEnd(uint64_t end);
  // True when the file ended before a chunk or the room for one that the
  // structure declares (never because of the walk's own bounds); a missing
  // pad byte after the last body is no early end.
  bool fileEndedEarly() const { return endedEarly_ || lastRunsPastFile(); }
  // True when the walk stopped at kMaxChunksPerWalk with chunks left.
  bool boundReached() const { return boundReached_; }

 private:
  // Reads the header at `at`; false when it is not a plausible chunk.
  bool readHeader(uint64_t at, ChunkRef& out);
  // Fits the chunk to its parent and the file, giving the body size it
  // declares; false when it is not taken.
  bool place(ChunkRef& c, uint64_t& declared);
  // True when the chunk last returned lies in the declared part and its body
  // (at its current size) runs past the end of the file.
  bool lastRunsPastFile() const;
  // Where the walk looks for headers: the declared end, or the file's end
  // beyond it.
  uint64_t limit() const;

  MediaSource& src_;
  ChunkLayout layout_;
  uint64_t pos_;          // where the next header is expected
  uint64_t end_;
  bool beyondEnd_;
  size_t count_ = 0;
  bool haveLast_ = false;
  bool done_ = false;
  bool endedEarly_ = false;
  bool boundReached_ = false;
  ChunkRef last_;
  uint64_t lastDeclared_ = 0;  // body size the last chunk declares (or was resized to)
};

// The children of a list chunk (RIFF, LIST, FORM), after its four-byte type,
// laid out as `layout` says.
ChunkWalk listWalk(MediaSource& src, const ChunkLayout& layout, const ChunkRef& list);

// Notes in info that the walk left chunks out, when it stopped at its bound.
void noteChunkBound(const ChunkWalk& walk, MediaInfo& info);

// Up to `cap` bytes of the chunk's body (fewer when the file ends first).
std::vector<uint8_t> readChunkBody(MediaSource& src, const ChunkRef& chunk, size_t cap);

}  // namespace qrn
