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

// Elementary streams kept per file (every program of a multiplex together);
// more are left out, and the report says so.
constexpr size_t kMaxTracks = 256;
// Time stamps kept per stream to find the frame spacing.
constexpr size_t kSpacingSamples = 32;
// Bytes of each elementary stream kept for probing its parameters.
constexpr size_t kProbeBytes = 16 * 1024;
// Time stamps a video stream whose headers give its frame rate shows before
// its earliest one is trusted (the start of codecs without a GOP tracker:
// reordering moves a picture a few places at most), and that it shows in the
// tail before its last one is (the last picture shown may be coded a few
// before the last one coded); without a rate in the headers,
// kSpacingSamples are wanted for the spacing.
constexpr size_t kVideoStampsWanted = 4;

// The last time stamps of a stream, from the tail of the file, read back in
// blocks: the newest block that holds a stream's stamps gives its end.
struct TailStamps {
  bool hasPts = false;
  int64_t minOffset = 0, maxOffset = 0;  // relative to the table's reference
  size_t stamps = 0;                     // time stamps seen
  uint64_t lastPayload = 0;              // bytes since the last stamp
  uint64_t later = 0;                    // bytes of the stream in newer blocks, all after its last stamp
  bool payloadKnown = false;             // lastPayload is final
  bool done = false;                     // enough stamps: older blocks add nothing
};

struct EsTrack {
  uint32_t key = 0;            // PID, or PES stream id (private streams: 0xBD00 | sub-stream id)
  EsCodec codec = EsCodec::Unknown;
  bool sniff = false;          // the codec is guessed from the content (no stream map)
  StreamInfo info;             // what the container already told (LPCM format, id, language)
  std::vector<uint8_t> head;   // first bytes of the stream, at most kProbeBytes
  bool esStart = false;        // video: head begins at the first sequence header
  bool hasPts = false;
  int64_t firstPts = 0;        // first PTS in file order
  int64_t minOffset = 0, maxOffset = 0;  // PTS range relative to the table's reference, ticks
  int64_t spacing[kSpacingSamples] = {};  // first time stamps, relative like minOffset
  size_t spacingCount = 0;
  bool started = false;        // a PES start was seen (transport streams join mid-packet)
  std::vector<uint8_t> pesStart;  // a PES header cut by the end of its transport packet
  bool settled = false;        // the head gave all that is reported
  uint64_t lastPayload = 0;    // bytes since the last PES time stamp (LPCM duration)
  TailStamps tail;
  GopTracker gop;
  bool listed = true;          // in the program reported (a multiplex carries several)
  bool unseen = false;         // declared, but no data came within the head scan's clock bound
};

class StreamTable {
 public:
  // The track for key, or null.
  EsTrack* find(uint32_t key);
  // Adds a track; null when kMaxTracks are already kept.
  EsTrack* add(uint32_t key, EsCodec codec);
  size_t size() const { return tracks_.size(); }
  // Stream bytes from the head of the file: kept for probing and fed to the
  // GOP tracker of video tracks. hasPts/pts belong to the PES header whose
  // payload starts here. Video keeps its bytes from its first sequence
  // header on.
  void addPayload(EsTrack& t, const uint8_t* data, size_t size, bool hasPts, int64_t pts);
  // A PES packet of the head: its time stamp, if any, and the size of its
  // elementary data.
  void addPacket(EsTrack& t, bool hasPts, int64_t pts, size_t dataBytes);
  // The same for a packet of the tail (taken into t.tail), walked block by
  // block from the end of the file back, each block in file order.
  void addTailPacket(EsTrack& t, bool hasPts, int64_t pts, size_t dataBytes);
  // A block of the tail was walked: streams with enough stamps are done.
  void endTailBlock();
  // True once every listed track is settled: the head gave its parameters,
  // a time stamp and, for video, the start of its first group of pictures.
  // Subtitles and data are never waited for.
  bool allSettled();
  // Every track, for the parser to mark which are listed.
  std::vector<EsTrack>& tracks() { return tracks_; }
  // True when every listed track with a time stamp in the head (subtitles
  // aside) is done in the tail.
  bool tailComplete() const;
  // The head scan is over: decides what waited for more bytes.
  void endHead();
  // Writes streams, durations and (under the delay flags) the delay lines.
  void finish(uint32_t flags, MediaInfo& info);

 private:
  bool isSettled(EsTrack& t);

  std::vector<EsTrack> tracks_;
  bool full_ = false;          // a track was refused at kMaxTracks
  bool haveReference_ = false;
  int64_t reference_ = 0;
};

}  // namespace qrn
