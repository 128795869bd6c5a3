// FLV (Flash video): the header flags, the onMetaData script tag (duration,
// size, frame rate, data rates, tags), the first audio and video tags (codec
// and the figures its own header carries), and, when onMetaData gives no
// duration, the last tag's timestamp, found from the end through the
// PreviousTagSize that closes the file. Tags are walked by positioned reads
// of their 11-byte headers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "../Formats.h"
#include "../common/FrameRateGuess.h"
#include "../common/TailReader.h"
#include "../../Tags.h"
#include "Amf.h"
#include "TagStreams.h"

namespace qrn {

namespace {

using flv::AmfValue;

// Header: "FLV", version, flags and the offset of the first tag.
constexpr uint64_t kFileHeader = 9;
constexpr uint8_t kHasAudio = 0x04;
constexpr uint8_t kHasVideo = 0x01;
// Tag header: type, data size (24 bits), timestamp (24 + 8 bits), stream id.
constexpr uint64_t kTagHeader = 11;
// Each tag is followed by its own size, header included.
constexpr uint64_t kPreviousTagSize = 4;
enum TagType : uint8_t { kAudio = 8, kVideo = 9, kScript = 18 };
// Bits 5-7 of the type byte: the filter flag and reserved bits.
constexpr uint8_t kTagTypeMask = 0x1F;
// Video tag bytes: the enhanced-header bit, the command frame type and the
// codecs whose packets start with a packet type.
constexpr uint8_t kExHeader = 0x80;
constexpr uint8_t kCommandFrame = 5;
constexpr uint8_t kAvcCodec = 7;
constexpr uint8_t kHevcCodec = 12;
// Tags walked from the start, and the span of file they may cover, while
// looking for the first audio and video tags and their configurations.
constexpr size_t kMaxTagsWalked = 512;
constexpr uint64_t kMaxWalkSpan = 256 * 1024;
// Bytes read of an audio or video tag (codec headers, configurations).
constexpr uint64_t kMaxCodecRead = 4 * 1024;
// Bytes read of a script tag; entries past them are not seen.
constexpr uint64_t kMaxScriptRead = 64 * 1024;
// Tags stepped back from the end past ones with no timestamp (two reads
// each), and the most they may span: that many of the largest tags.
constexpr size_t kMaxTailSteps = 16;
constexpr uint64_t kMaxTagData = 0xFFFFFF;
constexpr TailBound kLastTagSearch{0, kMaxTailSteps * (kTagHeader + kMaxTagData + kPreviousTagSize), 2 * kMaxTailSteps};
// Tag timestamps are in milliseconds.
constexpr double kMillisecondsPerSecond = 1000;
// onMetaData data rates are in units of 1024 bits per second.
constexpr double kDataRateUnit = 1024;
// Figures from onMetaData beyond these are damage.
constexpr double kMaxDuration = 1e9;
constexpr double kMaxDimension = 65535;
constexpr double kMaxFrameRate = 1000;

// onMetaData names for technical keys (the tools and devices that wrote
// the file); other names are free and kept as they are.
constexpr TagName kMetadataNames[] = {
    {"metadatacreator", kTagEncoder},      {"fmleversion", kTagEncoder},          {"server", kTagEncoder},
    {"encoder_settings", kTagEncoderOptions}, {"livexml", kTagEncoderOptions},
    {"metadatadate", kTagCreationTime},    {"creationdate", kTagCreationTime},
    {"videodevice", kTagDevice},           {"audiodevice", kTagDevice},
    {"videocodecid", kTagStreamFormat},    {"audiocodecid", kTagStreamFormat},    {"sourcedata", kTagIdentifier},
};

struct TagHeader {
  uint8_t type = 0;
  uint64_t dataSize = 0;
  uint32_t timestamp = 0;    // milliseconds
  uint8_t first[2] = {};     // the data's first two bytes (zero beyond the data)
};

// Decodes a tag header from the n bytes at b (the data's first bytes may
// follow it); false when fewer than a header.
bool decodeTagHeader(const uint8_t* b, size_t n, TagHeader& out) {
  if (n < kTagHeader) return false;
  out.type = b[0] & kTagTypeMask;
  out.dataSize = uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3];
  // The fourth timestamp byte holds bits 24-31.
  out.timestamp = uint32_t(b[7]) << 24 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 8 | b[6];
  for (size_t i = 0; i < sizeof out.first; ++i)
    out.first[i] = i < out.dataSize && kTagHeader + i < n ? b[kTagHeader + i] : 0;
  return true;
}

bool readTagHeader(MediaSource& src, uint64_t at, TagHeader& out) {
  std::vector<uint8_t> b = src.read(at, kTagHeader + sizeof out.first);
  return decodeTagHeader(b.data(), b.size(), out);
}

// True for a video tag that carries a picture: not a command frame, not a
// codec configuration or end of sequence.
bool isPicture(const TagHeader& t) {
  uint8_t b = t.first[0];
  // Enhanced header: packet types 1 and 3 carry coded frames.
  if (b & kExHeader) return (b & 0x0F) == 1 || (b & 0x0F) == 3;
  // Frame type 5: video info or command frame.
  if (b >> 4 == kCommandFrame) return false;
  // AVC and HEVC: packet type 1 carries pictures.
  if ((b & 0x0F) == kAvcCodec || (b & 0x0F) == kHevcCodec) return t.first[1] == 1;
  return true;
}

struct Metadata {
  bool present = false;
  double duration = -1, width = 0, height = 0, frameRate = 0;
  double videoDataRate = 0, audioDataRate = 0, audioSampleRate = 0;
  double videoCodecId = -1, audioCodecId = -1;
  bool stereo = false, haveStereo = false;
  std::vector<std::pair<std::string, std::string>> tags;
};

// A number in [0, most]; -1 otherwise (NaN and infinities included).
double bounded(const AmfValue& v, double most) {
  return v.kind == AmfValue::Kind::Number && v.number >= 0 && v.number <= most ? v.number : -1;
}

void readMetadata(const flv::ScriptData& script, Metadata& m) {
  m.present = true;
  for (const auto& [key, v] : script.entries) {
    if (key == "duration") m.duration = bounded(v, kMaxDuration);
    else if (key == "width") m.width = std::max(0.0, bounded(v, kMaxDimension));
    else if (key == "height") m.height = std::max(0.0, bounded(v, kMaxDimension));
    else if (key == "framerate") m.frameRate = std::max(0.0, bounded(v, kMaxFrameRate));
    else if (key == "videodatarate") m.videoDataRate = std::max(0.0, bounded(v, 1e9));
    else if (key == "audiodatarate") m.audioDataRate = std::max(0.0, bounded(v, 1e9));
    else if (key == "audiosamplerate") m.audioSampleRate = std::max(0.0, bounded(v, 1e7));
    else if (key == "videocodecid") m.videoCodecId = bounded(v, 255);
    else if (key == "audiocodecid") m.audioCodecId = bounded(v, 255);
    else if (key == "stereo" && v.kind == AmfValue::Kind::Boolean) {
      m.stereo = v.boolean;
      m.haveStereo = true;
    } else if (v.kind == AmfValue::Kind::String) {
      m.tags.emplace_back(key, v.text);
    }
  }
}

struct Walk {
  std::vector<StreamInfo> streams;   // in the order their first tags appear
  int audioIndex = -1, videoIndex = -1;
  bool audioConfigured = false, videoConfigured = false;
  std::vector<int64_t> videoTimes;     // of the first pictures, in milliseconds
  Metadata metadata;
};

// One audio or video tag: the first creates the stream, a later one with
// the codec's configuration completes it.
void readMediaTag(MediaSource& src, uint64_t dataAt, const TagHeader& t, Walk& w) {
  bool audio = t.type == kAudio;
  int& index = audio ? w.audioIndex : w.videoIndex;
  bool& configured = audio ? w.audioConfigured : w.videoConfigured;
  if (!audio && w.videoTimes.size() < kMaxRateTimes && isPicture(t)) w.videoTimes.push_back(t.timestamp);
  if (index >= 0 && configured) return;
  std::vector<uint8_t> data = src.read(dataAt, static_cast<size_t>(std::min(t.dataSize, kMaxCodecRead)));
  ByteReader r(data.data(), data.size());
  bool complete = false;
  StreamInfo s = audio ? flv::audioTagStream(r, complete) : flv::videoTagStream(r, complete);
  if (index < 0) {
    index = static_cast<int>(w.streams.size());
    w.streams.push_back(s);
  } else if (complete) {
    w.streams[static_cast<size_t>(index)] = s;
  }
  configured = complete;
}

bool walkDone(const Walk& w, uint8_t flags) {
  bool audioDone = !(flags & kHasAudio) || (w.audioIndex >= 0 && w.audioConfigured);
  bool videoDone = !(flags & kHasVideo) || (w.videoIndex >= 0 && w.videoConfigured);
  // Times for the frame rate are wanted only when nothing else gives it.
  bool timesDone =
      !(flags & kHasVideo) || w.metadata.frameRate > 0 || timesTellRate(w.videoTimes, kMillisecondsPerSecond);
  // onMetaData comes before the media tags when it is there at all.
  bool metadataDone = w.metadata.present || w.audioIndex >= 0 || w.videoIndex >= 0;
  return audioDone && videoDone && timesDone && metadataDone;
}

Walk walkTags(MediaSource& src, uint64_t first, uint8_t flags, MediaInfo& info) {
  Walk w;
  uint64_t at = first;
  for (size_t n = 0; n < kMaxTagsWalked && at - first <= kMaxWalkSpan; ++n) {
    TagHeader t;
    if (src.size() - at < kTagHeader || !readTagHeader(src, at, t)) break;
    uint64_t dataAt = at + kTagHeader;
    // A tag that claims more than the file holds: the file ends early.
    if (t.dataSize > src.size() - dataAt) info.truncated = true;
    if (t.type == kAudio || t.type == kVideo) {
      readMediaTag(src, dataAt, t, w);
    } else if (t.type == kScript && !w.metadata.present) {
      std::vector<uint8_t> data = src.read(dataAt, static_cast<size_t>(std::min(t.dataSize, kMaxScriptRead)));
      flv::ScriptData script = flv::readScriptData(ByteReader(data.data(), data.size()));
      if (script.name == "onMetaData") readMetadata(script, w.metadata);
    }
    if (t.dataSize > src.size() - dataAt || src.size() - dataAt - t.dataSize < kPreviousTagSize) break;
    at = dataAt + t.dataSize + kPreviousTagSize;
    if (walkDone(w, flags)) break;
  }
  return w;
}

// The timestamp of the last tag that has one, stepping back from the end
// through the PreviousTagSize fields; negative when they do not lead to a
// tag header. Each step back reads a size field and the header it points
// to, within the largest tag from where the last step ended.
double lastTimestamp(MediaSource& src, uint64_t first, MediaInfo& info) {
  TailReader tail(src, first, kLastTagSearch);
  uint64_t end = src.size();
  double found = -1;
  while (end >= first + kPreviousTagSize) {
    std::vector<uint8_t> b = tail.read(end - kPreviousTagSize, kPreviousTagSize);
    if (b.empty()) break;
    uint64_t size = ByteReader::loadBe32(b.data());
    // The size covers a tag header and its data, which lie after the header.
    if (size < kTagHeader || size > end - kPreviousTagSize - first) break;
    uint64_t at = end - kPreviousTagSize - size;
    TagHeader t;
    std::vector<uint8_t> h = tail.read(at, kTagHeader);
    if (!decodeTagHeader(h.data(), h.size(), t) || t.dataSize + kTagHeader != size) break;
    if (t.timestamp) {
      found = t.timestamp / 1000.0;
      break;
    }
    end = at;
  }
  tail.noteStop(info, "tag time stamps");
  return found;
}

void applyMetadata(const Metadata& m, uint8_t flags, Walk& w) {
  // Streams the flags announce but the walk did not meet, from the codec ids.
  if ((flags & kHasVideo) && w.videoIndex < 0 && m.videoCodecId >= 0) {
    StreamInfo s;
    s.kind = StreamKind::Video;
    s.codec = flv::videoCodecName(static_cast<uint32_t>(m.videoCodecId));
    w.videoIndex = static_cast<int>(w.streams.size());
    w.streams.push_back(s);
  }
  if ((flags & kHasAudio) && w.audioIndex < 0 && m.audioCodecId >= 0) {
    StreamInfo s;
    s.kind = StreamKind::Audio;
    s.codec = flv::audioCodecName(static_cast<uint32_t>(m.audioCodecId));
    s.sampleRate = static_cast<uint32_t>(m.audioSampleRate);
    if (m.haveStereo) s.channels = m.stereo ? 2 : 1;
    w.audioIndex = static_cast<int>(w.streams.size());
    w.streams.push_back(s);
  }
  if (w.videoIndex >= 0) {
    StreamInfo& v = w.streams[static_cast<size_t>(w.videoIndex)];
    if (!v.width || !v.height) {
      v.width = static_cast<uint32_t>(m.width);
      v.height = static_cast<uint32_t>(m.height);
    }
    v.frameRate = m.frameRate;
    v.bitRate = static_cast<uint64_t>(m.videoDataRate * kDataRateUnit);
  }
  if (w.audioIndex >= 0)
    w.streams[static_cast<size_t>(w.audioIndex)].bitRate = static_cast<uint64_t>(m.audioDataRate * kDataRateUnit);
}

}  // namespace

bool flvSignature(const uint8_t* head, size_t n) { return n >= kFileHeader && std::memcmp(head, "FLV", 3) == 0; }

bool parseFlv(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!flvSignature(probe.data(), probe.size())) return false;
  uint8_t flags = probe[4];
  uint64_t dataOffset = ByteReader::loadBe32(probe.data() + 5);
  // The header is at least nine bytes long.
  if (dataOffset < kFileHeader) return false;
  info.container = "FLV";
  // The first tag follows the header and a PreviousTagSize of 0.
  uint64_t first = dataOffset + kPreviousTagSize;
  if (first > src.size()) {
    info.truncated = true;
    return true;
  }
  Walk w = walkTags(src, first, flags, info);
  const Metadata& m = w.metadata;
  applyMetadata(m, flags, w);
  if (w.videoIndex >= 0) {
    StreamInfo& v = w.streams[static_cast<size_t>(w.videoIndex)];
    if (v.frameRate == 0) v.frameRate = frameRateFromTimes(w.videoTimes, kMillisecondsPerSecond);
  }
  info.streams = w.streams;
  info.duration = m.duration > 0 ? m.duration : lastTimestamp(src, first, info);
  for (const auto& [key, value] : m.tags) addTag(info, kMetadataNames, key, value);
  return true;
}

}  // namespace qrn
