#include "Partition.h"

namespace qrn::mxf {

namespace {

// Partition packs: 06.0E.2B.34.02.05.01.01.0D.01.02.01.01.kk.ss.00 with kk
// 02 header, 03 body, 04 footer and ss the status.
constexpr uint8_t kPartitionPrefix[13] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                          0x0D, 0x01, 0x02, 0x01, 0x01};
constexpr uint8_t kPrimerPack = 0x05;
constexpr uint8_t kRandomIndexPack = 0x11;
// Fill items: 06.0E.2B.34.01.01.01.vv.03.01.02.10.01.00.00.00.
constexpr uint8_t kFillPrefix[7] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01};
constexpr uint8_t kFillSuffix[8] = {0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
// Local sets: 06.0E.2B.34.02.53.01.01.0D.01.01.01.01.01.tt.tt, tt.tt the set type.
constexpr uint8_t kLocalSetPrefix[14] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                                         0x0D, 0x01, 0x01, 0x01, 0x01, 0x01};
// A partition pack's value up to and including its header byte count:
// versions, KAG size, this, previous and footer partition offsets, the
// header byte count.
constexpr uint64_t kPartitionFixed = 2 + 2 + 4 + 8 + 8 + 8 + 8;
// Random index entries: body SID and partition offset.
constexpr uint64_t kRipEntry = 12;
// Partitions listed at most.
constexpr size_t kMaxRipEntries = 4096;

}  // namespace

PartitionKind partitionKind(const Ul& key) {
  if (!key.startsWith(kPartitionPrefix, sizeof kPartitionPrefix)) return PartitionKind::None;
  switch (key.bytes[13]) {
    case 0x02: return PartitionKind::Header;
    case 0x03: return PartitionKind::Body;
    case 0x04: return PartitionKind::Footer;
    default: return PartitionKind::None;
  }
}

bool readPartitionPack(const Ul& key, ByteReader r, PartitionPack& out) {
  out.kind = partitionKind(key);
  out.status = key.bytes[14];
  if (out.kind == PartitionKind::None || !r.has(kPartitionFixed)) return false;
  r.skip(2 + 2 + 4);  // major and minor version, KAG size
  out.thisPartition = r.be64();
  r.skip(8);          // previous partition
  out.footerPartition = r.be64();
  out.headerByteCount = r.be64();
  return true;
}

bool isPrimerPack(const Ul& key) {
  return key.startsWith(kPartitionPrefix, sizeof kPartitionPrefix) && key.bytes[13] == kPrimerPack;
}

bool isRandomIndexPack(const Ul& key) {
  return key.startsWith(kPartitionPrefix, sizeof kPartitionPrefix) && key.bytes[13] == kRandomIndexPack;
}

bool isFill(const Ul& key) {
  return key.startsWith(kFillPrefix, sizeof kFillPrefix) && std::memcmp(key.bytes + 8, kFillSuffix, 8) == 0;
}

bool isLocalSet(const Ul& key) { return key.startsWith(kLocalSetPrefix, sizeof kLocalSetPrefix); }

std::vector<uint64_t> readRandomIndex(ByteReader r) {
  std::vector<uint64_t> out;
  // The last four bytes hold the pack's overall length.
  while (r.remaining() >= kRipEntry + 4 && out.size() < kMaxRipEntries) {
    r.skip(4);  // body SID
    out.push_back(r.be64());
  }
  return out;
}

}  // namespace qrn::mxf
