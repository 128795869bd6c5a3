// Metadata: tags and cover art from the extended content description and the
// metadata library objects. Both are walked descriptor by descriptor through
// positioned reads, so a large picture costs only its first bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../MediaInfo.h"
#include "../../MediaSource.h"

namespace qrn::asf {

struct Metadata {
  // (ASF name, UTF-8 value) of the text and number items, in file order.
  std::vector<std::pair<std::string, std::string>> items;
  CoverInfo cover;             // the WM/Picture that Cover.h's rule chooses
  size_t itemsSeen = 0;        // items looked at, kept or not, in every object
};

// The body of an extended content description object: [begin, end) in the
// file.
void readExtendedContentDescription(MediaSource& src, uint64_t begin, uint64_t end, Metadata& out);
// The body of a metadata library object; only the file's own items (stream
// number 0) are kept.
void readMetadataLibrary(MediaSource& src, uint64_t begin, uint64_t end, Metadata& out);

// Adds the items to info's tags: ASF names mapped to ours, other WM/ names
// shown without their prefix, technical items left out, WM/Track (counted
// from 0) only when there is no WM/TrackNumber.
void addMetadataTags(const Metadata& metadata, MediaInfo& info);

}  // namespace qrn::asf
