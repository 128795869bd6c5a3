#include "Attachments.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "../tags/Cover.h"
#include "../tags/TextDecoding.h"
#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// Attached files looked at: films carry dozens of fonts, each one read costs
// a block, and a cover is rarely far down the list.
constexpr int kMaxFiles = 16;
// Children of one attached file (name, type, description, data, UID, ...).
constexpr int kMaxFileChildren = 16;
// Bytes of the data read to tell the picture's type.
constexpr size_t kSignatureBytes = 16;
// A picture's type before its bytes are read.
constexpr const char* kUnknownType = "image";

struct AttachedFile {
  std::string name, mimeType;
  uint64_t dataOffset = 0, dataSize = 0;
  bool haveData = false;
};

// Name and type read, the data's place noted (never read).
AttachedFile readFile(MediaSource& src, uint64_t body, uint64_t end) {
  AttachedFile file;
  uint64_t pos = body;
  for (int i = 0; i < kMaxFileChildren && pos < end; ++i) {
    EbmlHeader h;
    if (!readEbmlHeaderAt(src, pos, h) || h.unknownSize || h.headerSize > end - pos) break;
    uint64_t at = pos + h.headerSize;
    if (h.size > end - at) break;
    if (h.id == mkv::kFileName || h.id == mkv::kFileMimeType) {
      std::vector<uint8_t> bytes = src.read(at, static_cast<size_t>(std::min<uint64_t>(h.size, kMaxEbmlString)));
      std::string text = ebmlString(ByteReader(bytes.data(), bytes.size()));
      (h.id == mkv::kFileName ? file.name : file.mimeType) = lowerAscii(text);
    }
    if (h.id == mkv::kFileData) {
      file.dataOffset = at;
      file.dataSize = h.size;
      file.haveData = true;
    }
    pos = at + h.size;
  }
  return file;
}

// The naming convention for covers: cover.*, small_cover.*, cover_land.*, ...
bool isCoverName(const AttachedFile& f) { return f.name.find("cover") != std::string::npos; }

// Pictures by their MIME type; a file without one by its name.
bool isPicture(const AttachedFile& f) {
  return f.mimeType.rfind("image/", 0) == 0 || (f.mimeType.empty() && isCoverName(f));
}

}  // namespace

CoverInfo findAttachedCover(MediaSource& src, uint64_t body, uint64_t size) {
  uint64_t end = body + std::min(size, src.size() - std::min(body, src.size()));
  // The chosen file's type is read once the choice is made.
  CoverInfo cover;
  uint64_t dataOffset = 0;
  uint64_t pos = body;
  for (int i = 0; i < kMaxFiles && pos < end && coverWanted(cover, true); ++i) {
    EbmlHeader h;
    if (!readEbmlHeaderAt(src, pos, h) || h.unknownSize || h.headerSize > end - pos) break;
    uint64_t at = pos + h.headerSize;
    uint64_t fileEnd = at + std::min(h.size, end - at);
    if (h.id == mkv::kAttachedFile) {
      AttachedFile file = readFile(src, at, fileEnd);
      if (file.haveData && isPicture(file) && coverWanted(cover, isCoverName(file))) {
        cover = {kUnknownType, file.dataSize, isCoverName(file)};
        dataOffset = file.dataOffset;
      }
    }
    if (h.size > end - at) break;
    pos = at + h.size;
  }
  if (cover.type.empty()) return cover;
  std::vector<uint8_t> head = src.read(dataOffset, kSignatureBytes);
  cover.type = imageTypeOf(head.data(), head.size());
  return cover;
}

}  // namespace qrn
