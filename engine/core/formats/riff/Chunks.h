// Chunks: RIFF chunk headers walked by positioned reads, so that a parser
// finds every chunk of a file (however large the chunks before it) while it
// reads only the 8-byte headers and the few small bodies it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaSource.h"
#include "WaveFormat.h"

namespace qrn {

// Most chunk headers one walk reads, so a damaged file cannot make it step
// through millions of tiny chunks.
constexpr size_t kMaxChunksPerWalk = 1024;

// RIFF size fields hold 32 bits; RF64 and unknown-length writers put this
// value there instead.
constexpr uint32_t kUnknownChunkSize = 0xFFFFFFFF;

// A chunk met by a walk.
struct ChunkRef {
  uint32_t id = 0;        // four-character code (see fourCc)
  uint64_t offset = 0;    // file offset of the body
  uint64_t size = 0;      // declared size of the body in bytes
  uint32_t form = 0;      // LIST and RIFF: the list type (first 4 body bytes); else 0
  bool cut = false;       // the file ends inside the body
};

// Walks the chunks laid out in [begin, end) of a file. `end` is the end the
// structure declares and may lie past the end of the file (the walk then
// reports that the file ends early). With `beyondEnd`, a top-level walk goes
// on past `end` to the end of the file, taking only chunks that fit in it
// (writers that append chunks without updating the RIFF size).
class ChunkWalk {
 public:
  ChunkWalk(MediaSource& src, uint64_t begin, uint64_t end, bool beyondEnd = false);

  // The next chunk; false at the end of the walk (the end, a damaged header
  // or kMaxChunksPerWalk).
  bool next(ChunkRef& out);
  // Replaces the declared size of the chunk last returned (RF64 keeps the
  // real size in ds64); the walk steps over the new size.
  void resize(uint64_t size) { last_.size = size; }
  // Moves the declared end (RF64 declares it in ds64).
  void setEnd(uint64_t end) { end_ = end; }
  // True when the file ended before a chunk or list that the structure
  // declares (never because of the walk's own bounds).
  bool fileEndedEarly() const { return endedEarly_ || lastRunsPastFile(); }

 private:
  // Reads the header at `at`; false when it is not a plausible chunk.
  bool readHeader(uint64_t at, ChunkRef& out);
  // True when the chunk last returned lies in the declared part and its body
  // (at its current size) runs past the end of the file.
  bool lastRunsPastFile() const;

  MediaSource& src_;
  uint64_t pos_;          // where the next header is expected
  uint64_t end_;
  bool beyondEnd_;
  size_t count_ = 0;
  bool haveLast_ = false;
  bool done_ = false;
  bool endedEarly_ = false;
  ChunkRef last_;
};

// True when all four bytes of a chunk id are printable ASCII, as in every
// registered chunk id; zeros or binary data mean the walk has gone astray.
bool isPlausibleChunkId(uint32_t id);

// Up to `cap` bytes of the chunk's body (fewer when the file ends first).
std::vector<uint8_t> readChunkBody(MediaSource& src, const ChunkRef& chunk, size_t cap);

// Reads a fmt chunk (WAV, Wave64) as readWaveFormat decodes it.
bool readFormatChunk(MediaSource& src, const ChunkRef& fmt, WaveFormat& out);

}  // namespace qrn
