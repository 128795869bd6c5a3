// Musepack: SV8 files ("MPCK") are packets: the stream header, ReplayGain
// and encoder info come before the first audio packet and a stream-end
// packet closes the stream. SV7 files have one header after "MP+", SV4 to
// SV6 files a few words without a signature. APEv2 and ID3v1 tags sit at
// the end, and some writers put an ID3v2 tag before the stream.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../Rates.h"
#include "../../Tags.h"
#include "../Formats.h"
#include "../tags/AudioTags.h"
#include "../tags/Id3.h"
#include "MusepackHeader.h"

namespace qrn {

namespace {

constexpr size_t kMagicSize = 4;
// Packets looked at before the first audio packet; mpcenc writes four.
constexpr int kMaxHeaderPackets = 32;
// A packet header: two key bytes and at most nine size bytes.
constexpr size_t kPacketHeaderWindow = 11;
// Payload bytes read of the packets decoded: all of SH, RG and EI.
constexpr size_t kMaxPayloadRead = 64;
// The stream-end packet: its key and a size of three.
constexpr uint8_t kStreamEnd[3] = {'S', 'E', 3};
constexpr size_t kGainText = 32;

struct Sv8Headers {
  bool haveHeader = false;    // a stream header came first
  uint64_t stop = 0;          // the first audio packet, or the end of the file
  bool boundReached = false;  // kMaxHeaderPackets were read without audio
};

// Walks the packets from the magic to the first audio packet.
Sv8Headers readSv8Headers(MediaSource& src, uint64_t start, MusepackStream& stream) {
  Sv8Headers out;
  uint64_t pos = start + kMagicSize;
  int i = 0;
  for (; i < kMaxHeaderPackets && pos < src.size(); ++i) {
    std::vector<uint8_t> h = src.read(pos, kPacketHeaderWindow);
    Sv8Packet packet;
    if (!readSv8Packet(h.data(), h.size(), packet)) break;
    std::string key = packet.key;
    if (key == "AP" || key == "SE") break;
    std::vector<uint8_t> payload = src.read(pos + packet.headerBytes, static_cast<size_t>(
        std::min<uint64_t>(packet.size - packet.headerBytes, kMaxPayloadRead)));
    if (key == "SH" && !out.haveHeader) {
      out.haveHeader = readSv8StreamHeader(payload.data(), payload.size(), stream);
      if (!out.haveHeader) break;
    } else if (key == "RG") {
      readSv8ReplayGain(payload.data(), payload.size(), stream);
    } else if (key == "EI") {
      readSv8EncoderInfo(payload.data(), payload.size(), stream);
    }
    if (packet.size > src.size() - pos) {
      pos = src.size();
      break;
    }
    pos += packet.size;
  }
  out.stop = pos;
  out.boundReached = i == kMaxHeaderPackets;
  return out;
}

std::string gainText(double db) {
  char text[kGainText];
  std::snprintf(text, sizeof text, "%+.2f dB", db);
  return text;
}

// What the stream gives, after the tags (which win over ReplayGain packets).
void describe(const MusepackStream& m, uint64_t audioBytes, MediaInfo& info) {
  info.container = "Musepack";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "Musepack SV" + std::to_string(m.version);
  s.profile = musepackProfileName(m.profile);
  s.sampleRate = m.sampleRate;
  s.channels = m.channels;
  if (m.samples && m.sampleRate) s.duration = double(m.samples) / m.sampleRate;
  s.bitRate = bitRateOf(audioBytes, s.duration);
  info.duration = s.duration;
  info.streams.push_back(s);
  if (m.trackGainSet) addTag(info, "replaygain_track_gain", gainText(m.trackGain));
  if (m.albumGainSet) addTag(info, "replaygain_album_gain", gainText(m.albumGain));
}

// The stream's first bytes, after any ID3v2 tag: the magic, or at the very
// start of the file the SV4 to SV6 words (which have no signature that junk
// after a tag could not imitate); false when none of them is there.
bool readStart(MediaSource& src, uint64_t at, MusepackStream& m, bool& sv8) {
  std::vector<uint8_t> h = src.read(at, kMusepackSv7HeaderSize);
  sv8 = h.size() >= kMagicSize && std::memcmp(h.data(), "MPCK", kMagicSize) == 0;
  if (sv8) return true;
  return readMusepackSv7(h.data(), h.size(), m) ||
         (at == 0 && readMusepackOld(h.data(), h.size(), src.size(), m));
}

}  // namespace

bool musepackSignature(const uint8_t* head, size_t n) {
  if (n < kMagicSize) return false;
  bool sv7 = std::memcmp(head, "MP+", 3) == 0 && (head[3] & 0x0F) == 7;
  return sv7 || std::memcmp(head, "MPCK", kMagicSize) == 0;
}

bool parseMusepack(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < kMusepackOldHeaderSize) return false;
  bool tagged = id3v2TagSize(probe.data(), probe.size()) != 0;
  LeadingTags lead = tagged ? readLeadingTags(src, nullptr) : LeadingTags();
  MusepackStream m;
  bool sv8 = false;
  if (lead.pastEnd || !readStart(src, lead.end, m, sv8)) return false;
  uint64_t audioStart = lead.end + (m.version == 7 ? kMusepackSv7HeaderSize : 0);
  if (sv8) {
    Sv8Headers headers = readSv8Headers(src, lead.end, m);
    audioStart = headers.stop;
    if (headers.boundReached) noteLeftOut(info, "packets after the first " + std::to_string(kMaxHeaderPackets));
    if (!headers.haveHeader) {
      // The magic says Musepack; the stream header is damaged or cut off.
      info.container = "Musepack";
      info.truncated = audioStart >= src.size();
      return true;
    }
  }
  if (lead.any) readLeadingTags(src, &info);
  uint64_t audioEnd = readTrailingTags(src, audioStart, info);
  if (sv8) {
    // A whole stream ends with its stream-end packet.
    uint8_t last[sizeof kStreamEnd];
    bool closed = audioEnd - audioStart >= sizeof last && src.readExact(audioEnd - sizeof last, last, sizeof last) &&
                  std::memcmp(last, kStreamEnd, sizeof last) == 0;
    info.truncated = !closed;
  }
  describe(m, audioEnd - audioStart, info);
  return true;
}

}  // namespace qrn
