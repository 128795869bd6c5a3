// Monkey's Audio (APE): the header after any ID3v2 tag gives the stream and
// its length (frames times blocks per frame); APEv2 and ID3v1 tags sit at
// the end.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "../../Rates.h"
#include "../Formats.h"
#include "../tags/AudioTags.h"
#include "ApeHeader.h"

namespace qrn {

bool monkeysAudioSignature(const uint8_t* head, size_t n) { return n >= 4 && std::memcmp(head, "MAC ", 4) == 0; }

bool parseMonkeysAudio(MediaSource& src, MediaInfo& info) {
  std::optional<LeadingTags> found = tagsBeforeMagic(src, monkeysAudioSignature, 4);
  if (!found) return false;
  const LeadingTags& lead = *found;
  std::vector<uint8_t> bytes = src.read(lead.end, kApeHeaderWindow);
  ApeHeader h;
  if (!readApeHeader(bytes.data(), bytes.size(), h)) return false;
  if (lead.any) readLeadingTags(src, &info);
  uint64_t audioStart = lead.end + std::min(h.firstFrame, src.size() - lead.end);
  uint64_t audioEnd = readTrailingTags(src, audioStart, info);
  info.container = "APE";
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.codec = "Monkey's Audio";
  if (const char* level = apeCompressionName(h.compression)) s.profile = level;
  s.sampleRate = h.sampleRate;
  s.channels = h.channels;
  s.bitDepth = h.bitsPerSample;
  if (uint64_t blocks = h.totalBlocks()) s.duration = double(blocks) / h.sampleRate;
  // The file ends before the frames it declares (3.98+) or before its
  // header, seek table and WAV header do.
  uint64_t present = audioEnd - audioStart;
  if (h.frameBytes > present || h.firstFrame > src.size() - lead.end) info.truncated = true;
  s.bitRate = bitRateOf(h.frameBytes ? h.frameBytes : present, s.duration);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
