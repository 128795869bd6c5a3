// TAK: after "tBaK", metadata objects up to an END object; STREAMINFO gives
// the stream and its length, LAST_FRAME where the frames end (so a file cut
// short is told). An APEv2 tag
// (or ID3v1) sits at the end.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../Formats.h"
#include "../tags/AudioTags.h"
#include "TakStreamInfo.h"

namespace qrn {

namespace {

constexpr size_t kMagicSize = 4;
// Objects looked at before END; an encoder writes about five.
constexpr int kMaxObjects = 64;
// Payload bytes read of STREAMINFO (with its channel layout) and LAST_FRAME,
// whose CRCs cover the whole payload; larger ones are damage.
constexpr size_t kMaxPayloadRead = 1024;
// LAST_FRAME: the frame's position (40 bits) and size (24 bits), and its CRC.
constexpr size_t kLastFramePayload = 8 + kTakCrcSize;

struct TakObjects {
  bool haveInfo = false;
  TakStreamInfo info;
  uint64_t framesEnd = 0;  // from LAST_FRAME, counted from the first frame; 0 = not given
  uint64_t audioStart = 0; // after END, or where the walk stopped
  bool cut = false;        // the file ends inside the objects
  bool boundReached = false;  // kMaxObjects were read without END
};

TakObjects readObjects(MediaSource& src, uint64_t start) {
  TakObjects out;
  uint64_t pos = start + kMagicSize;
  int i = 0;
  for (; i < kMaxObjects; ++i) {
    uint8_t h[kTakObjectHeader];
    if (!src.readExact(pos, h, sizeof h)) {
      out.cut = true;
      break;
    }
    uint8_t type = h[0] & 0x7F;
    uint32_t size = uint32_t(h[3]) << 16 | uint32_t(h[2]) << 8 | h[1];
    pos += kTakObjectHeader;
    if (type == kTakEnd) break;
    if (type == kTakStreamInfo || type == kTakLastFrame) {
      std::vector<uint8_t> payload = src.read(pos, std::min<size_t>(size, kMaxPayloadRead));
      bool intact = payload.size() == size && takPayloadIntact(payload.data(), payload.size());
      if (intact && type == kTakStreamInfo)
        out.haveInfo = readTakStreamInfo(payload.data(), payload.size() - kTakCrcSize, out.info);
      if (intact && type == kTakLastFrame && size == kLastFramePayload) {
        uint64_t v = ByteReader(payload.data(), payload.size()).le64();
        out.framesEnd = (v & 0xFFFFFFFFFFull) + (v >> 40);
      }
    }
    if (size > src.size() - pos) {
      out.cut = true;
      pos = src.size();
      break;
    }
    pos += size;
  }
  out.boundReached = i == kMaxObjects;
  out.audioStart = pos;
  return out;
}

}  // namespace

bool takSignature(const uint8_t* head, size_t n) { return n >= kMagicSize && std::memcmp(head, "tBaK", 4) == 0; }

bool parseTak(MediaSource& src, MediaInfo& info) {
  std::optional<LeadingTags> found = tagsBeforeMagic(src, takSignature, kMagicSize);
  if (!found) return false;
  const LeadingTags& lead = *found;
  if (lead.any) readLeadingTags(src, &info);
  TakObjects objects = readObjects(src, lead.end);
  info.container = "TAK";
  info.truncated = objects.cut;
  if (objects.boundReached) noteLeftOut(info, "metadata objects after the first " + std::to_string(kMaxObjects));
  if (!objects.haveInfo) return true;
  uint64_t audioEnd = readTrailingTags(src, objects.audioStart, info);
  if (objects.framesEnd > audioEnd - objects.audioStart) info.truncated = true;
  const TakStreamInfo& t = objects.info;
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "TAK";
  s.sampleRate = t.sampleRate;
  s.channels = t.channels;
  s.bitDepth = t.bitsPerSample;
  if (t.samples) s.duration = double(t.samples) / t.sampleRate;
  s.bitRate = bitRateOf(audioEnd - objects.audioStart, s.duration);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
