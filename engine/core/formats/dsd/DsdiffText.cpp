#include "DsdiffText.h"

#include <iterator>

#include "../../ByteReader.h"
#include "../tags/TextDecoding.h"

namespace qrn {

namespace {

// Comment kinds, and the names their references take.
constexpr uint16_t kGeneralComment = 0;
constexpr uint16_t kChannelComment = 1;
constexpr uint16_t kSoundSource = 2;
constexpr uint16_t kFileHistory = 3;
constexpr const char* kSourceNames[] = {"analogue_comment", "digital_comment", "broadcast_comment"};
constexpr const char* kHistoryNames[] = {"general_remark", "operator_name", "creating_machine", "timezone",
                                         "file_revision"};
// Year (2), month, day, hour, minutes, kind (2) and reference (2).
constexpr size_t kStampAndKind = 10;

std::string commentKey(uint16_t kind, uint16_t ref) {
  switch (kind) {
    case kGeneralComment: return "comment";
    case kChannelComment: return "channel_comment";
    case kSoundSource: return ref < std::size(kSourceNames) ? kSourceNames[ref] : "source_comment";
    case kFileHistory: return ref < std::size(kHistoryNames) ? kHistoryNames[ref] : "file_history";
    default: return "comment";
  }
}

// The text of `length` bytes at r, or as much of it as was read (cut
// between characters).
std::string partText(const ByteReader& r, uint32_t length) {
  if (r.has(length)) return utf8OrLatin1(r.here(), length);
  return utf8OrLatin1(r.here(), withoutCutSequence(r.here(), r.remaining()));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> readDsdiffComments(const uint8_t* p, size_t n) {
  std::vector<std::pair<std::string, std::string>> out;
  ByteReader r(p, n);
  uint16_t count = r.be16();
  for (uint16_t i = 0; i < count && !r.failed(); ++i) {
    r.skip(kStampAndKind - 4);
    uint16_t kind = r.be16();
    uint16_t ref = r.be16();
    uint32_t length = r.be32();
    if (r.failed()) break;
    out.emplace_back(commentKey(kind, ref), partText(r, length));
    // Odd texts are padded to even.
    r.skip(length + (length & 1));
  }
  return out;
}

std::string readDsdiffCountedText(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  uint32_t length = r.be32();
  return r.failed() ? "" : partText(r, length);
}

}  // namespace qrn
