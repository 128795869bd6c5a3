// TTA (True Audio): the fixed header after any ID3v2 tag gives the format
// and the total samples; APEv2 and ID3v1 tags sit at the end.
#include <cstring>
#include <optional>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../Formats.h"
#include "../tags/AudioTags.h"

namespace qrn {

namespace {

constexpr size_t kHeaderSize = 22;
constexpr size_t kCrcOffset = 18;
// Format 1 is plain audio, 2 encrypted.
constexpr uint16_t kFormatPlain = 1;
constexpr uint16_t kFormatEncrypted = 2;
constexpr uint16_t kMaxChannels = 64;
constexpr uint16_t kMinBits = 8;
constexpr uint16_t kMaxBits = 32;
constexpr uint32_t kMaxSampleRate = 1536000;

// CRC-32 (reflected, polynomial 0xEDB88320) as TTA protects its header with.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

bool ttaSignature(const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "TTA1", 4) == 0; }

bool parseTta(MediaSource& src, MediaInfo& info) {
  std::optional<LeadingTags> found = tagsBeforeMagic(src, ttaSignature, 4);
  if (!found) return false;
  const LeadingTags& lead = *found;
  uint8_t header[kHeaderSize];
  if (!src.readExact(lead.end, header, kHeaderSize)) return false;
  ByteReader r(header + 4, kHeaderSize - 4);
  uint16_t format = r.le16();
  uint16_t channels = r.le16();
  uint16_t bits = r.le16();
  uint32_t rate = r.le32();
  uint32_t samples = r.le32();
  uint32_t crc = r.le32();
  if ((format != kFormatPlain && format != kFormatEncrypted) || channels == 0 || channels > kMaxChannels ||
      bits < kMinBits || bits > kMaxBits || rate == 0 || rate > kMaxSampleRate || crc != crc32(header, kCrcOffset))
    return false;
  if (lead.any) readLeadingTags(src, &info);
  uint64_t audioStart = lead.end + kHeaderSize;
  uint64_t audioEnd = readTrailingTags(src, audioStart, info);
  info.container = "TTA";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "TTA";
  s.sampleRate = rate;
  s.channels = channels;
  s.bitDepth = bits;
  if (samples) s.duration = double(samples) / rate;
  s.bitRate = bitRateOf(audioEnd - audioStart, s.duration);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
