// Content: the streams and the duration an MXF file's header metadata
// describes. The material package's picture and sound tracks give the
// streams in order and their durations (sequence duration over edit rate);
// each track leads through its source clip to the file package and the
// essence descriptor that has the codec and its figures.
#pragma once

#include <vector>

#include "../../MediaInfo.h"
#include "HeaderMetadata.h"

namespace qrn::mxf {

// Tracks of the material package followed; more are named as left out.
constexpr size_t kMaxContentTracks = 64;

struct Content {
  std::vector<StreamInfo> streams;
  double duration = -1;        // seconds, the longest track; negative = unknown
  bool tracksLeftOut = false;  // the material package has more tracks than are followed
};

Content describeContent(const std::vector<MetadataSet>& sets);

// The stream a picture or sound descriptor describes.
StreamInfo descriptorStream(const MetadataSet& d, StreamKind kind);

}  // namespace qrn::mxf
