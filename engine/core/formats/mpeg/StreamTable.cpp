#include "StreamTable.h"

#include <algorithm>

#include "../common/FrameSpacing.h"
#include "HeadScan.h"
#include "Pes.h"
#include "StreamStart.h"

namespace qrn {

namespace {

// A program stream's audio without a stream map: MPEG audio or ADTS.
void decideAudio(EsTrack& t) {
  if (!t.sniff || t.codec != EsCodec::MpegAudio) return;
  EsCodec found = sniffAudioCodec(t.head.data(), t.head.size());
  if (found != EsCodec::Unknown) t.codec = found;
}

// Looks for the first sequence header in the bytes kept so far; drops what
// lies before it.
void seekVideoStart(EsTrack& t, bool final) {
  VideoStart vs = findVideoStart(t.head.data(), t.head.size(), t.codec, t.sniff, final);
  if (vs.at == t.head.size()) {
    t.head.erase(t.head.begin(), t.head.begin() + static_cast<std::ptrdiff_t>(vs.keepFrom));
    return;
  }
  if (vs.codec != t.codec) {
    // Not MPEG video after all: what the GOP tracker saw means nothing.
    t.codec = vs.codec;
    t.gop = GopTracker();
  }
  t.sniff = false;
  t.esStart = true;
  t.head.erase(t.head.begin(), t.head.begin() + static_cast<std::ptrdiff_t>(vs.at));
  if (t.head.size() > kProbeBytes) t.head.resize(kProbeBytes);
}

// Folds the tail's stamps into t and sets the stream's duration; false for
// a stream without time stamps, or a subtitle stream, whose stamps come and
// go and say nothing of the file's length. last: where the stream ends, one
// frame after its last time stamp.
bool timeStream(EsTrack& t, uint32_t frameSamples, StreamInfo& s, int64_t& last) {
  uint64_t lastPayload = t.lastPayload;
  if (t.tail.hasPts) {
    if (!t.hasPts) t.minOffset = t.tail.minOffset, t.maxOffset = t.tail.maxOffset;
    t.minOffset = std::min(t.minOffset, t.tail.minOffset);
    t.maxOffset = std::max(t.maxOffset, t.tail.maxOffset);
    lastPayload = t.tail.lastPayload;
  }
  if (!(t.hasPts || t.tail.hasPts) || s.kind == StreamKind::Subtitle) return false;
  double lastSeconds = 0;
  if (s.kind == StreamKind::Video && s.frameRate > 0) lastSeconds = 1.0 / s.frameRate;
  if (s.kind == StreamKind::Audio && s.sampleRate && frameSamples) lastSeconds = double(frameSamples) / s.sampleRate;
  if (t.codec == EsCodec::Lpcm && s.bitRate) lastSeconds = lastPayload * 8.0 / double(s.bitRate);
  last = t.maxOffset + static_cast<int64_t>(lastSeconds * kPtsClock + 0.5);
  s.duration = double(last - t.minOffset) / kPtsClock;
  return true;
}

}  // namespace

EsTrack* StreamTable::find(uint32_t key) {
  for (auto& t : tracks_)
    if (t.key == key) return &t;
  return nullptr;
}

EsTrack* StreamTable::add(uint32_t key, EsCodec codec) {
  if (tracks_.size() >= kMaxTracks) {
    full_ = true;
    return nullptr;
  }
  tracks_.emplace_back();
  EsTrack& t = tracks_.back();
  t.key = key;
  t.codec = codec;
  t.info.id = key;
  return &t;
}

void StreamTable::addPayload(EsTrack& t, const uint8_t* data, size_t size, bool hasPts, int64_t pts) {
  if (t.codec == EsCodec::MpegVideo) t.gop.feed(data, size, hasPts, pts);
  if (isVideoCodec(t.codec) && !t.esStart) {
    // Until the first sequence header only a few bytes are kept (a header
    // cut by the packet boundary), so a stream cut mid-group still finds one.
    t.head.insert(t.head.end(), data, data + size);
    seekVideoStart(t, false);
    return;
  }
  size_t keep = std::min(size, kProbeBytes - t.head.size());
  t.head.insert(t.head.end(), data, data + keep);
}

void StreamTable::addPacket(EsTrack& t, bool hasPts, int64_t pts, size_t dataBytes) {
  // Packets without a time stamp continue the last one that had one.
  t.lastPayload = hasPts ? dataBytes : t.lastPayload + dataBytes;
  if (!hasPts) return;
  if (!haveReference_) {
    haveReference_ = true;
    reference_ = pts;
  }
  int64_t off = ptsDifference(reference_, pts);
  if (t.spacingCount < kSpacingSamples) t.spacing[t.spacingCount++] = off;
  if (!t.hasPts) {
    t.hasPts = true;
    t.firstPts = pts;
    t.minOffset = t.maxOffset = off;
    return;
  }
  t.minOffset = std::min(t.minOffset, off);
  t.maxOffset = std::max(t.maxOffset, off);
}

void StreamTable::addTailPacket(EsTrack& t, bool hasPts, int64_t pts, size_t dataBytes) {
  TailStamps& s = t.tail;
  if (s.done) return;
  if (!s.payloadKnown) s.lastPayload = hasPts ? dataBytes : s.lastPayload + dataBytes;
  if (!hasPts) return;
  ++s.stamps;
  if (!haveReference_) {
    haveReference_ = true;
    reference_ = pts;
  }
  int64_t off = ptsDifference(reference_, pts);
  s.minOffset = s.hasPts ? std::min(s.minOffset, off) : off;
  s.maxOffset = s.hasPts ? std::max(s.maxOffset, off) : off;
  s.hasPts = true;
}

void StreamTable::endTailBlock() {
  for (auto& t : tracks_) {
    TailStamps& s = t.tail;
    // A PES header cut by a block's end is not continued in the block before.
    t.pesStart.clear();
    if (s.done) continue;
    if (!s.hasPts) {
      s.later += s.lastPayload;
      s.lastPayload = 0;
      continue;
    }
    if (!s.payloadKnown) s.lastPayload += s.later;
    s.payloadKnown = true;
    s.done = !isVideoCodec(t.codec) || s.stamps >= kVideoStampsWanted;
  }
}

bool StreamTable::isSettled(EsTrack& t) {
  if (t.settled) return true;
  if (t.codec == EsCodec::Unknown) {
    // Private data that only its content can name waits for its first
    // packet; named audio (DTS) for its time stamp; subtitles and teletext
    // come and go, and are never waited for.
    if (t.info.codec.empty()) return t.settled = t.started;
    return t.settled = t.info.kind != StreamKind::Audio || t.hasPts;
  }
  if (!t.hasPts) return false;
  if (isAudioCodec(t.codec)) {
    if (t.codec == EsCodec::Lpcm) return t.settled = true;
    EsCodec codec = t.sniff ? sniffAudioCodec(t.head.data(), t.head.size()) : t.codec;
    if (codec == EsCodec::Unknown) return false;
    StreamInfo s = t.info;
    probeElementaryStream(codec, t.head.data(), t.head.size(), s);
    return t.settled = s.sampleRate > 0;
  }
  if (!t.esStart) return false;
  StreamInfo s = t.info;
  probeElementaryStream(t.codec, t.head.data(), t.head.size(), s);
  if (s.width == 0) return false;
  if (t.codec == EsCodec::MpegVideo) return t.settled = t.gop.settled() || t.spacingCount >= kSpacingSamples;
  size_t stamps = s.frameRate > 0 ? kVideoStampsWanted : kSpacingSamples;
  return t.settled = t.spacingCount >= stamps;
}

bool StreamTable::allSettled() {
  if (tracks_.empty()) return false;
  bool all = true;
  for (auto& t : tracks_) all = (!t.listed || isSettled(t)) && all;
  return all;
}

bool StreamTable::tailComplete() const {
  for (const auto& t : tracks_)
    if (t.listed && t.hasPts && !t.tail.done && t.info.kind != StreamKind::Subtitle) return false;
  return true;
}

void StreamTable::endHead() {
  for (auto& t : tracks_) {
    if (isVideoCodec(t.codec) && !t.esStart) seekVideoStart(t, true);
    decideAudio(t);
  }
}

void StreamTable::finish(uint32_t flags, MediaInfo& info) {
  bool any = false;
  int64_t start = 0, end = 0;
  const EsTrack* audio = nullptr;
  const EsTrack* video = nullptr;
  uint32_t audioRate = 0;
  int64_t videoStart = 0;
  if (full_) noteLeftOut(info, "elementary streams after the first " + std::to_string(kMaxTracks));
  for (auto& t : tracks_) {
    if (!t.listed) continue;
    StreamInfo s = t.info;
    uint32_t frameSamples = probeElementaryStream(t.codec, t.head.data(), t.head.size(), s);
    if (s.codec.empty()) continue;
    if (s.kind == StreamKind::Video && s.frameRate <= 0) {
      // No rate in the stream's headers (or not parsed): use the spacing.
      int64_t sorted[kSpacingSamples];
      std::copy(t.spacing, t.spacing + t.spacingCount, sorted);
      int64_t gap = smallestGap(sorted, t.spacingCount);
      if (gap > 0) s.frameRate = double(kPtsClock) / double(gap);
    }
    // The earliest stamp of the head stands in for video without a GOP tracker.
    int64_t headMin = t.minOffset;
    int64_t last = 0;
    if (timeStream(t, frameSamples, s, last)) {
      start = any ? std::min(start, t.minOffset) : t.minOffset;
      end = any ? std::max(end, last) : last;
      any = true;
    }
    if (!audio && t.hasPts && isMpegLayer2(s)) {
      audio = &t;
      audioRate = s.sampleRate;
    }
    if (!video && s.kind == StreamKind::Video && t.hasPts) {
      video = &t;
      // Other video codecs have no GOP tracker: their earliest head PTS stands in.
      videoStart = t.gop.known() ? t.gop.earliestPts() : (reference_ + headMin + kPtsWrap) % kPtsWrap;
    }
    info.streams.push_back(s);
    if (t.unseen)
      noteLeftOut(info, "the parameters of stream " + std::to_string(info.streams.size()) +
                            ", which carries no data in the first " + std::to_string(kDeclaredWait / kPtsClock) +
                            " s");
  }
  if (any && end > start) info.duration = double(end - start) / kPtsClock;

  constexpr uint32_t kDelayUnits = kDelayMsec | kDelayPts | kDelaySamples;
  if (audio && video && (flags & kDelayUnits))
    info.audioDelay = AudioDelay{flags & kDelayUnits, ptsDifference(videoStart, audio->firstPts), audioRate};
}

}  // namespace qrn
