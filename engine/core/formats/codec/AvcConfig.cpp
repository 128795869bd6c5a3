#include "AvcConfig.h"

#include "../../ByteReader.h"

namespace qrn {

namespace {

// Version, profile, compatibility, level and the length size come first.
constexpr size_t kAvccFixed = 5;
// Fixed fields of an HEVC record before its array count.
constexpr size_t kHvccFixed = 22;
constexpr uint8_t kHevcSpsType = 33;

}  // namespace

bool readAvcConfig(const uint8_t* p, size_t size, H264Sps& out) {
  ByteReader r(p, size);
  r.skip(kAvccFixed);
  uint32_t count = r.u8() & 0x1F;
  if (count == 0 || r.failed()) return false;
  uint32_t length = r.be16();
  if (r.failed() || !r.has(length)) return false;
  return decodeH264Sps(r.here(), length, out);
}

bool readHevcConfig(const uint8_t* p, size_t size, HevcSps& out) {
  ByteReader r(p, size);
  r.skip(kHvccFixed);
  uint32_t arrays = r.u8();
  for (uint32_t i = 0; i < arrays && !r.failed(); ++i) {
    uint8_t type = r.u8() & 0x3F;
    uint32_t units = r.be16();
    for (uint32_t k = 0; k < units && !r.failed(); ++k) {
      uint32_t length = r.be16();
      if (r.failed() || !r.has(length)) return false;
      if (type == kHevcSpsType) return decodeHevcSps(r.here(), length, out);
      r.skip(length);
    }
  }
  return false;
}

}  // namespace qrn
