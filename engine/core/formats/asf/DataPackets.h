// DataPackets: the presentation times of a stream's first media objects, from
// the first data packets. Used only for a video stream whose header gives no
// frame rate (writers that leave the average time per frame at 0), and only
// within a small fixed number of bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaSource.h"

namespace qrn::asf {

// Presentation times (milliseconds, preroll included) of the media objects of
// `stream` that start in one data packet, appended to times in packet order.
void packetPresentationTimes(ByteReader packet, uint32_t stream, std::vector<int64_t>& times);

// The times of the first media objects of `stream` from the packets of
// packetSize bytes that start at firstPacket, until they tell the frame
// rate, reading no more than a fixed number of bytes.
std::vector<int64_t> firstPresentationTimes(MediaSource& src, uint64_t firstPacket, uint64_t dataEnd,
                                            uint32_t packetSize, uint32_t stream);

}  // namespace qrn::asf
