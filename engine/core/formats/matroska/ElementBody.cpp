#include "ElementBody.h"

#include <algorithm>

#include "Ebml.h"
#include "Ids.h"

namespace qrn {

namespace {

// Masters nested deeper than this are read as a prefix only.
constexpr int kMaxDepth = 4;
// Children visited in one large body, all levels together.
constexpr int kMaxChildren = 2048;
// Most bytes one shortened body may hold.
constexpr size_t kMaxBodyBytes = 512 * 1024;

bool isMaster(uint32_t id) {
  using namespace mkv;
  switch (id) {
    case kSeekHead: case kSeek: case kInfo: case kTracks: case kTrackEntry: case kVideo: case kAudio:
    case kTags: case kTag: case kTargets: case kSimpleTag: case kChapters: case kEditionEntry:
    case kChapterAtom: case kChapterDisplay: case kAttachments: case kAttachedFile:
      return true;
    default:
      return false;
  }
}

struct Walk {
  MediaSource& src;
  int children = 0;
};

void appendPrefix(Walk& w, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
  size_t room = kMaxBodyBytes - std::min(out.size(), kMaxBodyBytes);
  std::vector<uint8_t> bytes = w.src.read(offset, static_cast<size_t>(std::min<uint64_t>(size, room)));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendBody(Walk& w, uint64_t offset, uint64_t size, int depth, std::vector<uint8_t>& out) {
  if (size <= kWholeElementRead || depth >= kMaxDepth) {
    appendPrefix(w, offset, std::min(size, kWholeElementRead), out);
    return;
  }
  uint64_t pos = offset;
  uint64_t end = offset + size;
  while (pos < end && w.children < kMaxChildren && out.size() < kMaxBodyBytes) {
    ++w.children;
    EbmlHeader h;
    if (!readEbmlHeaderAt(w.src, pos, h)) return;
    // Unknown sizes belong to segments and clusters only: nothing to step over.
    if (h.unknownSize || h.headerSize > end - pos) return;
    uint64_t body = pos + h.headerSize;
    // A child that claims more than its parent holds is read as far as the parent goes.
    uint64_t bodySize = std::min(h.size, end - body);
    std::vector<uint8_t> child;
    if (isMaster(h.id) && bodySize > kChildPrefix)
      appendBody(w, body, bodySize, depth + 1, child);
    else
      appendPrefix(w, body, std::min(bodySize, kChildPrefix), child);
    appendEbmlHeader(out, h.id, child.size());
    out.insert(out.end(), child.begin(), child.end());
    if (h.size > end - body) return;
    pos = body + h.size;
  }
}

}  // namespace

std::vector<uint8_t> readElementBody(MediaSource& src, uint64_t offset, uint64_t size) {
  std::vector<uint8_t> body;
  if (offset >= src.size()) return body;
  Walk w{src};
  appendBody(w, offset, std::min(size, src.size() - offset), 0, body);
  return body;
}

}  // namespace qrn
