// MXF: the header partition pack, then the header metadata (primer pack and
// sets) that follows it, walked triplet by triplet through positioned reads;
// when the header partition is open or incomplete, the metadata of the
// footer (found through the header's footer offset or the random index pack
// at the end) or of the latest partition that has complete metadata. The
// essence is never read.
#include <algorithm>
#include <cstring>
#include <string>

#include "../Formats.h"
#include "Content.h"
#include "HeaderMetadata.h"
#include "Klv.h"
#include "Partition.h"

namespace qrn {

namespace {

using namespace mxf;

// Longest partition pack read (the essence container list grows with the
// number of containers).
constexpr uint64_t kMaxPartitionPack = 4 * 1024;
// Triplets stepped over after a partition pack before its primer pack (KLV
// fill and the like).
constexpr int kMaxLeadingTriplets = 8;
// Partitions from the random index pack looked at, newest first.
constexpr size_t kMaxPartitionsTried = 8;
// The random index pack's last four bytes give its length; the smallest
// holds a key, a one-byte length and that field.
constexpr uint64_t kRipLengthField = 4;
constexpr uint64_t kMinRip = 16 + 1 + kRipLengthField;
// Longest random index pack read.
constexpr uint64_t kMaxRip = 64 * 1024;
// Most bytes of run-in (a self-extractor, say) before the header partition.
constexpr size_t kMaxRunIn = 65535;
// The header partition pack's key starts with these bytes.
constexpr uint8_t kHeaderPartitionKey[14] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                             0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};
// Its first bytes, the SMPTE label that every partition pack's key starts
// with: a file that opens with them is MXF without a run-in.
constexpr size_t kPartitionLabel = 8;

struct Partition {
  PartitionPack pack;
  uint64_t end = 0;          // just after its value
};

bool readPartition(MediaSource& src, uint64_t at, Partition& out) {
  KlvHeader k;
  if (!readKlvHeader(src, at, src.size(), k) || partitionKind(k.key) == PartitionKind::None) return false;
  if (k.length > src.size() - k.valueAt) return false;
  std::vector<uint8_t> value = src.read(k.valueAt, static_cast<size_t>(std::min(k.length, kMaxPartitionPack)));
  out.end = k.valueAt + k.length;
  return readPartitionPack(k.key, ByteReader(value.data(), value.size()), out.pack);
}

// The header metadata after a partition pack: from its primer pack for the
// pack's header byte count.
std::vector<MetadataSet> readMetadataOf(MediaSource& src, const Partition& p, bool& cut) {
  if (p.pack.headerByteCount == 0) return {};
  uint64_t at = p.end;
  KlvHeader k;
  for (int i = 0; i < kMaxLeadingTriplets && readKlvHeader(src, at, src.size(), k); ++i) {
    if (isPrimerPack(k.key)) {
      uint64_t region = std::min(p.pack.headerByteCount, src.size() - at);
      // The header byte count runs past the end of the file.
      if (region < p.pack.headerByteCount) cut = true;
      return readHeaderMetadata(src, at, at + region, cut);
    }
    // Only fill may stand between the partition pack and the primer pack.
    if (!isFill(k.key) || k.length > src.size() - k.valueAt) break;
    at = k.valueAt + k.length;
  }
  return {};
}

// Partition offsets from the random index pack at the end, newest first.
std::vector<uint64_t> randomIndex(MediaSource& src, uint64_t runIn) {
  uint8_t b[kRipLengthField];
  if (src.size() < kMinRip || !src.readExact(src.size() - kRipLengthField, b, sizeof b)) return {};
  uint64_t length = ByteReader::loadBe32(b);
  if (length < kMinRip || length > src.size() - runIn || length > kMaxRip) return {};
  uint64_t at = src.size() - length;
  KlvHeader k;
  // The pack's value lies within the length its last field gives.
  if (!readKlvHeader(src, at, src.size(), k) || !isRandomIndexPack(k.key) || k.length > length) return {};
  std::vector<uint8_t> value = src.read(k.valueAt, static_cast<size_t>(k.length));
  std::vector<uint64_t> offsets = readRandomIndex(ByteReader(value.data(), value.size()));
  std::reverse(offsets.begin(), offsets.end());
  return offsets;
}

// A later partition whose metadata is better than the header's: the footer
// first, then the partitions the random index lists, newest first. Closed
// and complete metadata wins; else the first closed one.
bool findLaterMetadata(MediaSource& src, const Partition& header, uint64_t runIn, Partition& out) {
  std::vector<uint64_t> offsets;
  if (header.pack.footerPartition > header.pack.thisPartition) offsets.push_back(header.pack.footerPartition);
  for (uint64_t o : randomIndex(src, runIn))
    if (o != header.pack.thisPartition && std::find(offsets.begin(), offsets.end(), o) == offsets.end())
      offsets.push_back(o);
  bool found = false;
  for (size_t i = 0; i < offsets.size() && i < kMaxPartitionsTried; ++i) {
    Partition p;
    if (offsets[i] > src.size() - runIn || !readPartition(src, runIn + offsets[i], p)) continue;
    if (p.pack.headerByteCount == 0 || !p.pack.closed()) continue;
    if (p.pack.complete()) {
      out = p;
      return true;
    }
    if (!found) {
      out = p;
      found = true;
    }
  }
  return found;
}

// The length of the run-in before the header partition's key: searched in
// the probe window, then in a head window doubled until a run-in could
// reach no further.
bool findRunIn(MediaSource& src, uint64_t& runIn) {
  constexpr size_t kLongest = kMaxRunIn + sizeof kHeaderPartitionKey;
  for (size_t window = kProbeWindow;; window = std::min(2 * window, kLongest)) {
    const auto& head = src.head(window);
    auto key = std::search(head.begin(), head.end(), std::begin(kHeaderPartitionKey), std::end(kHeaderPartitionKey));
    if (key != head.end()) {
      runIn = static_cast<uint64_t>(key - head.begin());
      return true;
    }
    if (head.size() < window || window == kLongest) return false;
  }
}

}  // namespace

bool mxfSignature(const uint8_t* head, size_t n) {
  return n >= kPartitionLabel && std::memcmp(head, kHeaderPartitionKey, kPartitionLabel) == 0;
}

bool parseMxf(MediaSource& src, MediaInfo& info) {
  uint64_t runIn = 0;
  if (!findRunIn(src, runIn)) return false;
  info.container = "MXF";
  Partition header;
  if (!readPartition(src, runIn, header)) {
    info.truncated = true;
    return true;
  }
  if (header.pack.footerPartition > src.size() - runIn) info.truncated = true;

  bool cut = false;
  std::vector<MetadataSet> sets;
  Partition later;
  // Open or incomplete header metadata may lack durations or whole sets.
  if (!(header.pack.closed() && header.pack.complete()) && findLaterMetadata(src, header, runIn, later))
    sets = readMetadataOf(src, later, cut);
  if (sets.empty()) sets = readMetadataOf(src, header, cut);
  if (cut) info.truncated = true;

  Content content = describeContent(sets);
  if (content.tracksLeftOut) noteLeftOut(info, "tracks after the first " + std::to_string(kMaxContentTracks));
  info.streams = content.streams;
  info.duration = content.duration;
  return true;
}

}  // namespace qrn
