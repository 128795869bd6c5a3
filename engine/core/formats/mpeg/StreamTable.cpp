#include "StreamTable.h"

#include <algorithm>

#include "../FrameSpacing.h"
#include "AudioDelay.h"
#include "Pes.h"

namespace qrn {

EsTrack* StreamTable::find(uint32_t key) {
  for (auto& t : tracks_)
    if (t.key == key) return &t;
  return nullptr;
}

EsTrack* StreamTable::add(uint32_t key, EsCodec codec) {
  if (tracks_.size() >= kMaxTracks) return nullptr;
  tracks_.emplace_back();
  EsTrack& t = tracks_.back();
  t.key = key;
  t.codec = codec;
  t.info.id = key;
  return &t;
}

void StreamTable::addPayload(EsTrack& t, const uint8_t* data, size_t size, bool hasPts, int64_t pts) {
  size_t keep = std::min(size, kProbeBytes - t.head.size());
  t.head.insert(t.head.end(), data, data + keep);
  if (t.codec == EsCodec::MpegVideo) t.gop.feed(data, size, hasPts, pts);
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

void StreamTable::finish(uint32_t flags, MediaInfo& info) {
  bool any = false;
  int64_t start = 0, end = 0;
  const EsTrack* audio = nullptr;
  const EsTrack* video = nullptr;
  uint32_t audioRate = 0;
  int64_t videoStart = 0;
  for (auto& t : tracks_) {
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
    if (t.hasPts) {
      // A stream ends one frame after its last time stamp.
      double lastSeconds = 0;
      if (s.kind == StreamKind::Video && s.frameRate > 0) lastSeconds = 1.0 / s.frameRate;
      if (s.kind == StreamKind::Audio && s.sampleRate && frameSamples)
        lastSeconds = double(frameSamples) / s.sampleRate;
      if (t.codec == EsCodec::Lpcm && s.bitRate) lastSeconds = t.lastPayload * 8.0 / double(s.bitRate);
      int64_t last = t.maxOffset + static_cast<int64_t>(lastSeconds * kPtsClock + 0.5);
      s.duration = double(last - t.minOffset) / kPtsClock;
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
      videoStart = t.gop.known() ? t.gop.earliestPts() : (reference_ + t.minOffset + kPtsWrap) % kPtsWrap;
    }
    info.streams.push_back(s);
  }
  if (any && end > start) info.duration = double(end - start) / kPtsClock;

  if (audio && video) appendDelayLines(ptsDifference(videoStart, audio->firstPts), audioRate, flags, info.extraLines);
}

}  // namespace qrn
