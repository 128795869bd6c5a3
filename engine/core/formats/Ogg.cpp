// Ogg: the first logical stream's identification and comment packets
// (Vorbis, Opus; others by name), duration from the last granule position in
// the tail window.
#include <cstring>
#include <string>
#include <vector>

#include "Formats.h"
#include "VorbisComment.h"

namespace qrn {

namespace {

constexpr size_t kPageHeaderSize = 27;
// The first two packets (identification and comments) are gathered up to
// this size; longer comment packets (cover art) are cut.
constexpr size_t kMaxPacketBytes = 64 * 1024;
constexpr uint64_t kNoGranule = ~uint64_t(0);
constexpr uint32_t kOpusRate = 48000;
constexpr uint8_t kBeginOfStream = 2;
// Further logical streams counted beyond the first.
constexpr size_t kMaxOtherStreams = 16;

struct Page {
  uint8_t type = 0;
  uint64_t granule = 0;
  uint32_t serial = 0;
  ByteReader lacing;
  ByteReader body;
  size_t size = 0;       // header, lacing and body
};

// Reads the page at r's position; false when there is no complete page.
bool readPage(ByteReader r, Page& p) {
  if (!r.has(kPageHeaderSize) || std::memcmp(r.here(), "OggS", 4) != 0) return false;
  r.skip(4);
  if (r.u8() != 0) return false;  // stream structure version
  p.type = r.u8();
  p.granule = r.le64();
  p.serial = r.le32();
  r.skip(8);  // sequence number and CRC
  uint8_t segments = r.u8();
  p.lacing = r.sub(segments);
  size_t bodySize = 0;
  for (size_t i = 0; i < p.lacing.size(); ++i) bodySize += p.lacing.data()[i];
  p.body = r.sub(bodySize);
  if (r.failed()) return false;
  p.size = kPageHeaderSize + segments + bodySize;
  return true;
}

struct Stream {
  uint32_t serial = 0;
  std::vector<std::vector<uint8_t>> packets;  // the first two, possibly cut
  bool open = false;                          // the last packet continues
};

void addPage(Stream& s, const Page& p) {
  size_t offset = 0;
  for (size_t i = 0; i < p.lacing.size() && s.packets.size() <= 2; ++i) {
    uint8_t n = p.lacing.data()[i];
    if (!s.open) s.packets.emplace_back();
    if (s.packets.size() > 2) break;
    auto& packet = s.packets.back();
    size_t take = packet.size() + n > kMaxPacketBytes ? kMaxPacketBytes - packet.size() : n;
    packet.insert(packet.end(), p.body.data() + offset, p.body.data() + offset + take);
    offset += n;
    // A lacing value of 255 means the packet goes on.
    s.open = n == 255;
  }
}

bool startsWith(const std::vector<uint8_t>& packet, const char* magic, size_t n) {
  return packet.size() >= n && std::memcmp(packet.data(), magic, n) == 0;
}

// The last granule position of the stream in the tail window.
uint64_t lastGranule(const std::vector<uint8_t>& tail, uint32_t serial) {
  uint64_t granule = kNoGranule;
  ByteReader r(tail.data(), tail.size());
  for (size_t pos = 0; tail.size() >= 4 && pos <= tail.size() - 4; ++pos) {
    if (tail[pos] != 'O' || std::memcmp(tail.data() + pos, "OggS", 4) != 0) continue;
    r.seek(pos);
    Page p;
    if (!readPage(r.sub(r.remaining()), p)) continue;
    if (p.serial == serial && p.granule != kNoGranule) granule = p.granule;
    pos += p.size - 1;
  }
  return granule;
}

}  // namespace

bool parseOgg(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 4 || std::memcmp(probe.data(), "OggS", 4) != 0) return false;
  const auto& head = src.head();
  ByteReader r(head.data(), head.size());
  Page p;
  if (!readPage(r, p) || !(p.type & kBeginOfStream)) {
    if (head.size() < 4 || std::memcmp(head.data(), "OggS", 4) != 0) return false;
    info.container = "Ogg";
    info.truncated = true;
    return true;
  }
  info.container = "Ogg";
  Stream first;
  first.serial = p.serial;
  std::vector<uint32_t> otherSerials;
  // Walk pages until the first stream's two header packets are complete.
  while (readPage(r, p)) {
    r.skip(p.size);
    if (p.serial == first.serial) {
      addPage(first, p);
      if (first.packets.size() >= 2 && !first.open) break;
    } else if ((p.type & kBeginOfStream) && otherSerials.size() < kMaxOtherStreams) {
      otherSerials.push_back(p.serial);
    }
  }
  if (first.packets.empty()) return true;
  const auto& id = first.packets[0];
  StreamInfo s;
  s.kind = StreamKind::Audio;
  uint64_t preSkip = 0;
  bool vorbis = startsWith(id, "\x01vorbis", 7);
  bool opus = startsWith(id, "OpusHead", 8);
  if (vorbis) {
    ByteReader v(id.data() + 7, id.size() - 7);
    v.skip(4);  // version
    s.channels = v.u8();
    s.sampleRate = v.le32();
    v.skip(4);  // maximum bit rate
    int32_t nominal = static_cast<int32_t>(v.le32());
    if (nominal > 0) s.bitRate = static_cast<uint32_t>(nominal);
    s.codec = "Vorbis";
    info.container = "Ogg Vorbis";
  } else if (opus) {
    ByteReader o(id.data() + 8, id.size() - 8);
    o.skip(1);  // version
    s.channels = o.u8();
    preSkip = o.le16();
    s.sampleRate = kOpusRate;
    s.codec = "Opus";
    info.container = "Ogg Opus";
  } else if (startsWith(id, "\x7F" "FLAC", 5)) {
    s.codec = "FLAC";
  } else if (startsWith(id, "Speex", 5)) {
    s.codec = "Speex";
  } else if (startsWith(id, "\x80theora", 7)) {
    s.kind = StreamKind::Video;
    s.codec = "Theora";
  }
  if (first.packets.size() >= 2) {
    const auto& tags = first.packets[1];
    if (vorbis && startsWith(tags, "\x03vorbis", 7))
      readVorbisComments(ByteReader(tags.data() + 7, tags.size() - 7), info);
    else if (opus && startsWith(tags, "OpusTags", 8))
      readVorbisComments(ByteReader(tags.data() + 8, tags.size() - 8), info);
  }
  // Opus granules count 48 kHz samples whatever the input rate was.
  uint32_t granuleRate = opus ? kOpusRate : s.sampleRate;
  if ((vorbis || opus) && granuleRate) {
    uint64_t last = lastGranule(src.tail(), first.serial);
    if (last != kNoGranule && last >= preSkip) {
      s.duration = double(last - preSkip) / granuleRate;
      info.duration = s.duration;
    }
  }
  info.streams.push_back(s);
  // Further logical streams are listed without their details.
  info.streams.resize(info.streams.size() + otherSerials.size());
  return true;
}

}  // namespace qrn
