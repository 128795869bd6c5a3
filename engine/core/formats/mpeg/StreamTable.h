// StreamTable: what a program or transport stream parser learns about each
// elementary stream (first bytes, time stamps, first group of pictures),
// turned at the end into streams, durations and the audio delay lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../MediaInfo.h"
#include "EsProbe.h"
#include "GopTracker.h"

namespace qrn {

// Elementary streams kept per file; more are ignored.
constexpr size_t kMaxTracks = 32;
// Time stamps kept per stream to find the frame spacing.
constexpr size_t kSpacingSamples = 32;
// Bytes of each elementary stream kept for probing its parameters.
constexpr size_t kProbeBytes = 16 * 1024;

struct EsTrack {
  uint32_t key = 0;            // PID, or PES stream id (private streams: 0xBD00 | sub-stream id)
  EsCodec codec = EsCodec::Unknown;
  StreamInfo info;             // what the container already told (LPCM format, id)
  std::vector<uint8_t> head;   // first bytes of the stream, at most kProbeBytes
  bool hasPts = false;
  int64_t firstPts = 0;        // first PTS in file order
  int64_t minOffset = 0, maxOffset = 0;  // PTS range relative to the table's reference, ticks
  int64_t spacing[kSpacingSamples] = {};  // first time stamps, relative like minOffset
  size_t spacingCount = 0;
  bool started = false;        // a PES start was seen (transport streams join mid-packet)
  uint64_t lastPayload = 0;    // bytes since the last PES time stamp (LPCM duration)
  GopTracker gop;
};

class StreamTable {
 public:
  // The track for key, or null.
  EsTrack* find(uint32_t key);
  // Adds a track; null when kMaxTracks are already kept.
  EsTrack* add(uint32_t key, EsCodec codec);
  // Stream bytes from the head of the file: kept for probing and fed to the
  // GOP tracker of video tracks. hasPts/pts belong to the PES header whose
  // payload starts here.
  void addPayload(EsTrack& t, const uint8_t* data, size_t size, bool hasPts, int64_t pts);
  // A PES packet seen anywhere (head or tail window): its time stamp, if
  // any, and the size of its elementary data.
  void addPacket(EsTrack& t, bool hasPts, int64_t pts, size_t dataBytes);
  // Writes streams, durations and (under the delay flags) the delay lines.
  void finish(uint32_t flags, MediaInfo& info);

 private:
  std::vector<EsTrack> tracks_;
  bool haveReference_ = false;
  int64_t reference_ = 0;
};

}  // namespace qrn
