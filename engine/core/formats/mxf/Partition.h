// Partition: MXF partition packs (header, body, footer), which say where the
// header metadata lies and where the footer is, and the random index pack
// at the end of a file, which lists every partition.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ByteReader.h"
#include "Klv.h"

namespace qrn::mxf {

enum class PartitionKind { None, Header, Body, Footer };

struct PartitionPack {
  PartitionKind kind = PartitionKind::None;
  uint8_t status = 0;           // 1 open incomplete, 2 closed incomplete, 3 open complete, 4 closed complete
  uint64_t thisPartition = 0;   // offsets counted from the header partition's key
  uint64_t footerPartition = 0; // 0 = not known yet
  uint64_t headerByteCount = 0; // header metadata after this pack, primer pack included; 0 = none
  bool closed() const { return status == 2 || status == 4; }
  bool complete() const { return status == 3 || status == 4; }
};

// The kind of partition a key names; None for other keys.
PartitionKind partitionKind(const Ul& key);
// Decodes a partition pack's value; false when it is too short.
bool readPartitionPack(const Ul& key, ByteReader value, PartitionPack& out);

bool isPrimerPack(const Ul& key);
bool isRandomIndexPack(const Ul& key);
// KLV fill items (any version byte).
bool isFill(const Ul& key);
// A header metadata set coded as a local set with 2-byte tags and lengths.
bool isLocalSet(const Ul& key);

// The partition offsets a random index pack lists, in its order.
std::vector<uint64_t> readRandomIndex(ByteReader value);

}  // namespace qrn::mxf
