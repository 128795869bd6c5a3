#include "DataPackets.h"

#include <algorithm>

#include "../common/FrameRateGuess.h"

namespace qrn::asf {

namespace {

// Bytes of data packets read at most for one stream's times.
constexpr uint64_t kMaxPeekBytes = 64 * 1024;
// Presentation times are in milliseconds.
constexpr double kMillisecondsPerSecond = 1000;
// Packet sizes outside this range are not fixed-size packets of a file.
constexpr uint32_t kMinPacketSize = 32;
constexpr uint32_t kMaxPacketSize = 64 * 1024;
// Payloads in one packet (six bits of the payload flags).
constexpr uint32_t kMaxPayloads = 63;
// Error correction data present (bit 7), with its length in the low nibble
// when the length type bits (5-6) are 0.
constexpr uint8_t kErrorCorrection = 0x80;
constexpr uint8_t kErrorCorrectionLengthType = 0x60;
// Replicated data of this length marks a compressed payload.
constexpr uint64_t kCompressedPayload = 1;
// Replicated data carries the media object's size and presentation time.
constexpr uint64_t kReplicatedTimes = 8;


// A field whose width is given by two bits: none, byte, word or dword.
uint32_t sized(ByteReader& r, unsigned type) {
  switch (type & 3) {
    case 1: return r.u8();
    case 2: return r.le16();
    case 3: return r.le32();
    default: return 0;
  }
}

}  // namespace

void packetPresentationTimes(ByteReader r, uint32_t stream, std::vector<int64_t>& times) {
  uint8_t flags = r.u8();
  if (flags & kErrorCorrection) {
    // Only the plain form (a length in the low nibble) is defined.
    if (flags & kErrorCorrectionLengthType) return;
    r.skip(flags & 0x0F);
    flags = r.u8();
  }
  bool multiple = flags & 1;
  uint8_t properties = r.u8();
  uint32_t packetLength = sized(r, flags >> 5);
  // A packet shorter than the fixed size is padded after its given length.
  if (packetLength > r.pos() && packetLength < r.size()) {
    size_t at = r.pos();
    r = ByteReader(r.data(), packetLength);
    r.seek(at);
  }
  sized(r, flags >> 1);                  // sequence
  uint32_t padding = sized(r, flags >> 3);
  r.skip(6);                             // send time and duration
  uint32_t payloads = 1, payloadLengthType = 0;
  if (multiple) {
    uint8_t p = r.u8();
    payloads = p & 0x3F;
    payloadLengthType = p >> 6;
  }
  if (r.failed()) return;
  for (uint32_t i = 0; i < payloads && i < kMaxPayloads && !r.failed(); ++i) {
    uint32_t number = r.u8() & 0x7F;
    sized(r, properties >> 4);           // media object number
    uint32_t offset = sized(r, properties >> 2);
    uint32_t replicated = sized(r, properties);
    bool compressed = replicated == kCompressedPayload;
    uint32_t time = offset;              // a compressed payload keeps its time here
    uint32_t delta = 0;
    if (compressed) {
      delta = r.u8();
    } else {
      ByteReader rep = r.sub(replicated);
      if (replicated >= kReplicatedTimes) {
        rep.skip(4);                     // media object size
        time = rep.le32();
      }
    }
    // A single payload fills the packet up to its padding.
    uint64_t length = multiple ? sized(r, payloadLengthType) : (padding <= r.remaining() ? r.remaining() - padding : 0);
    ByteReader data = r.sub(length);
    if (r.failed() || number != stream) continue;
    if (compressed) {
      // Sub-payloads: a size byte and a whole media object each, spaced by delta.
      for (uint32_t k = 0; data.has(1) && k < kMaxPayloads; ++k) {
        data.skip(data.u8());
        times.push_back(time + k * delta);
      }
    } else if (offset == 0 && replicated >= kReplicatedTimes) {
      times.push_back(time);
    }
  }
}

std::vector<int64_t> firstPresentationTimes(MediaSource& src, uint64_t firstPacket, uint64_t dataEnd,
                                            uint32_t packetSize, uint32_t stream) {
  std::vector<int64_t> times;
  if (packetSize < kMinPacketSize || packetSize > kMaxPacketSize || firstPacket > dataEnd) return times;
  uint64_t end = std::min(dataEnd, firstPacket + kMaxPeekBytes);
  for (uint64_t at = firstPacket; packetSize <= end - at && !timesTellRate(times, kMillisecondsPerSecond);
       at += packetSize) {
    std::vector<uint8_t> packet = src.read(at, packetSize);
    if (packet.size() < packetSize) break;
    packetPresentationTimes(ByteReader(packet.data(), packet.size()), stream, times);
  }
  return times;
}

}  // namespace qrn::asf
