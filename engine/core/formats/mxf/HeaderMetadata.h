// HeaderMetadata: the sets of MXF header metadata that say what a file
// holds: packages, tracks, sequences, source clips and essence descriptors,
// decoded from local sets (2-byte tags and lengths) by their static tags.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaSource.h"
#include "Klv.h"

namespace qrn::mxf {

struct Rational {
  int32_t num = 0, den = 0;
  bool valid() const { return num > 0 && den > 0; }
  double value() const { return valid() ? double(num) / den : 0; }
};

// A package's UMID (32 bytes).
struct Umid {
  uint8_t bytes[32] = {};
  bool operator==(const Umid& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

enum class SetType {
  Other, MaterialPackage, SourcePackage, Track, Sequence, SourceClip,
  MultipleDescriptor, PictureDescriptor, SoundDescriptor, DataDescriptor,
};

// One set; only the fields of its type are filled.
struct MetadataSet {
  SetType type = SetType::Other;
  Ul instance;                       // InstanceUID: what strong references point to
  // Packages.
  Umid packageUid;
  std::vector<Ul> tracks;
  Ul descriptor;                     // source packages
  // Tracks.
  uint32_t trackId = 0;
  Rational editRate;
  Ul sequence;
  // Sequences and source clips.
  Ul dataDefinition;
  int64_t duration = -1;             // edit units; negative = unknown
  std::vector<Ul> components;
  Umid sourcePackage;
  uint32_t sourceTrackId = 0;
  // Descriptors.
  std::vector<Ul> subDescriptors;
  uint32_t linkedTrackId = 0;
  Rational sampleRate;               // edit rate of the essence (frame rate of pictures)
  int64_t containerDuration = -1;
  Ul essenceContainer;
  Ul coding;                         // picture essence coding, sound compression
  bool haveCoding = false;
  uint32_t storedWidth = 0, storedHeight = 0;
  uint32_t sampledWidth = 0, sampledHeight = 0;
  uint32_t displayWidth = 0, displayHeight = 0;
  int frameLayout = -1;              // 0 full frame, 1 separate fields, 2 one field, 3 mixed, 4 segmented
  Rational aspectRatio;
  Rational audioSamplingRate;
  uint32_t channels = 0;
  uint32_t quantizationBits = 0;
};

// The set type a local set's key names.
SetType setTypeOf(const Ul& key);

// Decodes a local set's items; false when it is not a set type we keep.
bool decodeSet(const Ul& key, ByteReader value, MetadataSet& out);

// Reads the header metadata that lies in [from, end): every local set of a
// kept type, in file order. `cut` is set when a set claims more than the
// file holds.
std::vector<MetadataSet> readHeaderMetadata(MediaSource& src, uint64_t from, uint64_t end, bool& cut);

}  // namespace qrn::mxf
