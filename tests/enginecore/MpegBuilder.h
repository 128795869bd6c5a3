// MpegBuilder: small MPEG program and transport streams built in memory, for
// time stamp layouts that encoders do not produce on request (wraps, open
// GOPs) and for stream types without a fixture.
#pragma once

#include <cstdint>
#include <vector>

namespace qrn::test {

using Bytes = std::vector<uint8_t>;

// Elementary stream pieces.
Bytes mpegSequenceHeader(bool mpeg2);   // 160x120, 4:3, 25 fps
Bytes mpegGroupHeader();
Bytes mpegPicture();
Bytes mp2Frames(int count);             // MPEG-1 Layer II, 48 kHz, 128 kb/s, stereo
Bytes ac3Frame();                       // 48 kHz, 192 kb/s, 2/0
Bytes h264ParameterSets();              // SPS and PPS: baseline, 160x128, no timing
Bytes adtsFrames(int count);            // AAC LC, 44.1 kHz, mono

// A program stream map entry and the map's packet (stream id 0xBC).
struct MapStream {
  uint8_t streamType;
  uint8_t streamId;
  Bytes descriptors;
};
Bytes programStreamMap(const std::vector<MapStream>& streams);

// A PES packet; pts < 0 leaves the time stamp out.
Bytes pesPacket(uint8_t streamId, int64_t pts, const Bytes& payload, bool mpeg2);
// A system header listing the given stream ids.
Bytes systemHeader(const std::vector<uint8_t>& streamIds);
// A pack header (MPEG-2 or MPEG-1 syntax); scr in 90 kHz ticks.
Bytes packHeader(bool mpeg2, int64_t scr = 0);

// One elementary stream of a transport stream.
struct TsStream {
  uint16_t pid;
  uint8_t streamType;
  Bytes descriptors;
};
// 188-byte packets: a PAT for program 1, its PMT on PID 0x100, then the
// given PES packets in order, each split over packets of its PID.
struct TsPes {
  uint16_t pid;
  Bytes pes;
};
Bytes transportStream(const std::vector<TsStream>& streams, const std::vector<TsPes>& packets);

}  // namespace qrn::test
