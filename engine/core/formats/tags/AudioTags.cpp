/*
 * Finds the tags around an audio stream: ID3v2 and APEv2 tags stacked at the file's start, and an
 * APEv2 tag and ID3v1 tag at its end. readLeadingTags steps from tag to tag by each one's declared
 * size, giving where the audio begins. tagsBeforeMagic uses it to accept a format whose signature
 * follows such tags. readTrailingTags works back from the file end and returns where the audio
 * stops, never before audioStart.
 */
#include "AudioTags.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "../../Tags.h"
#include "../common/TailReader.h"
#include "ApeTag.h"
#include "Id3.h"

namespace qrn {

LeadingTags readLeadingTags(MediaSource& src, MediaInfo* info) {
  LeadingTags out;
  for (int i = 0; out.end < src.size(); ++i) {
    uint8_t head[kApeFooterSize];
    std::vector<uint8_t> bytes = src.read(out.end, sizeof head);
    if (bytes.empty()) break;
    // head is zero-filled so a read shorter than 32 bytes leaves no stale bytes; such a short read
    // is checked only as ID3v2.
    std::memset(head, 0, sizeof head);
    std::memcpy(head, bytes.data(), bytes.size());
    uint64_t id3 = id3v2TagSize(head, bytes.size());
    uint64_t size = id3 ? id3 : bytes.size() == sizeof head ? apeTagSize(head) : 0;
    if (!size) break;
    // The tag found at index kMaxLeadingTags is noted, not read, so at most kMaxLeadingTags tags
    // are read.
    if (i == kMaxLeadingTags) {
      if (info) noteLeftOut(*info, "tags at the start after the first " + std::to_string(kMaxLeadingTags));
      break;
    }
    if (info && id3) readId3v2At(src, out.end, *info);
    else if (info) readApeTagAt(src, out.end, *info);
    out.any = true;
    out.last = out.end;
    // A tag claiming more than remains sets pastEnd and clamps end to the file size.
    if (size > src.size() - out.end) {
      out.pastEnd = true;
      out.end = src.size();
      break;
    }
    out.end += size;
  }
  return out;
}

std::optional<LeadingTags> tagsBeforeMagic(MediaSource& src, bool (*signature)(const uint8_t*, size_t),
                                           size_t magicSize) {
  const auto& probe = src.head(kProbeWindow);
  if (!signature(probe.data(), probe.size()) && id3v2TagSize(probe.data(), probe.size()) == 0) return std::nullopt;
  LeadingTags lead = readLeadingTags(src, nullptr);
  // The tags are only sized here, since info is null. A tag running past the file leaves no room
  // for the magic, so the format is refused.
  if (lead.pastEnd) return std::nullopt;
  std::vector<uint8_t> magic = src.read(lead.end, magicSize);
  if (magic.size() != magicSize || !signature(magic.data(), magic.size())) return std::nullopt;
  return lead;
}

uint64_t readTrailingTags(MediaSource& src, uint64_t audioStart, MediaInfo& info) {
  // An ID3v1 tag is the file's last 128 bytes; an APEv2 footer ends the
  // file or comes just before that tag, and says where its items start.
  TailReader tail(src, audioStart, {0, kId3v1Size + kApeFooterSize});
  uint64_t end = src.size();
  std::vector<std::pair<std::string, std::string>> id3v1;
  std::vector<uint8_t> last = end >= kId3v1Size ? tail.read(end - kId3v1Size, kId3v1Size) : std::vector<uint8_t>();
  if (!last.empty() && isId3v1(last.data())) {
    id3v1 = readId3v1(last.data());
    end -= kId3v1Size;
  }
  std::vector<uint8_t> footer = end >= kApeFooterSize ? tail.read(end - kApeFooterSize, kApeFooterSize) : std::vector<uint8_t>();
  if (!footer.empty()) {
    uint64_t ape = readApeTagBefore(src, footer.data(), end, info);
    // A damaged APE size may exceed what lies before the footer; the clamp keeps end at or above
    // audioStart.
    end -= std::min(ape, end - audioStart);
  }
  for (const auto& [key, value] : id3v1) addTag(info, key, value);
  return std::max(end, audioStart);
}

}  // namespace qrn
