// RiffBuilder: RIFF files (WAV, RF64, AVI) described as a tree of chunks,
// laid out as PieceFile pieces so that chunks of gigabytes cost nothing: a
// chunk's body is its stored bytes followed by `zeros` zero bytes that are
// never stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PieceFile.h"
#include "TestBytes.h"

namespace qrn::test {

struct Chunk {
  std::string id;                    // four characters
  std::vector<uint8_t> body;         // stored bytes of a plain chunk
  uint64_t zeros = 0;                // zero bytes after them
  std::string form;                  // LIST and RIFF: the list type
  std::vector<Chunk> children;       // LIST and RIFF: the chunks inside
  std::optional<uint32_t> sizeField; // written instead of the real size
  bool pad = true;                   // a pad byte after an odd-sized body
};

// A plain chunk with stored bytes (and optional zeros after them).
Chunk plain(const std::string& id, std::vector<uint8_t> body, uint64_t zeros = 0);
// A LIST (or, with id "RIFF", a RIFF) of the children.
Chunk list(const std::string& form, std::vector<Chunk> children, const std::string& id = "LIST");

// Size of the chunk's body (children with their headers and pad bytes).
uint64_t bodySize(const Chunk& c);

// The chunks one after another from offset 0, as pieces.
struct Layout {
  std::vector<Piece> pieces;
  uint64_t size = 0;                 // where the last chunk ends
};
Layout layOut(const std::vector<Chunk>& chunks);
// A (small) layout as one byte vector, zeros included.
std::vector<uint8_t> flatten(const Layout& layout);

// A 16-byte PCM WAVEFORMATEX.
std::vector<uint8_t> pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// A LIST INFO of (id, value) items, each zero-terminated.
Chunk infoList(const std::vector<std::pair<std::string, std::string>>& items);
// An ID3v2.3 tag of Latin-1 text frames whose size counts `padding` bytes
// more (the caller lays them out, as zeros).
std::vector<uint8_t> id3v23(const std::vector<std::pair<std::string, std::string>>& frames, uint32_t padding = 0);

}  // namespace qrn::test
