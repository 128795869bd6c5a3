/*
 * Reads the cropped picture size from an HEVC sequence parameter set. decodeHevcSps checks the NAL
 * type, copies at most the first 128 payload bytes with emulation prevention bytes dropped, then
 * decodeSps reads fields in order up to the conformance window; a cut buffer shows up as `bad` and
 * fails. findHevcSps decodes only the first SPS it finds and returns that result, without trying
 * later ones.
 */
#include "HevcSps.h"

#include "BitReader.h"
#include "StartCodes.h"

namespace qrn {

namespace {

// The size fields come early; the rest of the SPS is not needed.
constexpr size_t kMaxSpsPrefix = 128;
constexpr uint8_t kSpsNalType = 33;
constexpr size_t kNalHeaderBytes = 2;
constexpr size_t kProfileBits = 88;      // general/sub-layer profile fields
constexpr size_t kLevelBits = 8;
constexpr uint32_t kMaxDimension = 1 << 16;

bool decodeSps(BitReader& br, HevcSps& out) {
  br.bits(4);  // sps_video_parameter_set_id
  // Three bits, so 0 to 7 extra sub-layers, which the 8-entry flag arrays below always hold.
  uint32_t subLayers = br.bits(3);
  br.bit();
  // profile_tier_level(1, subLayers)
  br.skip(kProfileBits + kLevelBits);
  bool profilePresent[8] = {}, levelPresent[8] = {};
  for (uint32_t i = 0; i < subLayers; ++i) {
    profilePresent[i] = br.bit();
    levelPresent[i] = br.bit();
  }
  // With any sub-layers present, the flag pairs are padded to eight with 2-bit reserved fields.
  if (subLayers > 0)
    for (uint32_t i = subLayers; i < 8; ++i) br.bits(2);
  for (uint32_t i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) br.skip(kProfileBits);
    if (levelPresent[i]) br.skip(kLevelBits);
  }
  br.ue();  // sps_seq_parameter_set_id
  uint32_t chroma = br.ue();
  if (chroma == 3) br.bit();
  uint32_t width = br.ue(), height = br.ue();
  // Crop offsets count chroma samples: 4:2:0 doubles both ways and 4:2:2 only horizontally. For
  // example, 1088 rows with a bottom offset of 4 in 4:2:0 gives 1088 - 8 = 1080.
  uint32_t subW = chroma == 1 || chroma == 2 ? 2 : 1, subH = chroma == 1 ? 2 : 1;
  uint64_t cropW = 0, cropH = 0;
  if (br.bit()) {
    uint64_t l = br.ue(), r = br.ue(), t = br.ue(), b = br.ue();
    cropW = subW * (l + r);
    cropH = subH * (t + b);
  }
  // The crop must leave at least one pixel in each direction.
  if (br.bad || width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || cropW >= width ||
      cropH >= height)
    return false;
  out.width = static_cast<uint32_t>(width - cropW);
  out.height = static_cast<uint32_t>(height - cropH);
  return true;
}

}  // namespace

bool decodeHevcSps(const uint8_t* nal, size_t size, HevcSps& out) {
  // The type is bits 1 to 6 of the first header byte.
  if (size < kNalHeaderBytes || (nal[0] >> 1 & 0x3F) != kSpsNalType) return false;
  uint8_t rbsp[kMaxSpsPrefix];
  BitReader br(rbsp, copyRbsp(nal, size, kNalHeaderBytes, rbsp, kMaxSpsPrefix));
  out = HevcSps();
  return decodeSps(br, out);
}

bool findHevcSps(const uint8_t* data, size_t size, HevcSps& out) {
  for (size_t at = findStartPrefix(data, size, 0); at < size; at = findStartPrefix(data, size, at + 1)) {
    // The NAL header starts after the three prefix bytes.
    if (size - at >= 3 + kNalHeaderBytes && (data[at + 3] >> 1 & 0x3F) == kSpsNalType)
      return decodeHevcSps(data + at + 3, size - at - 3, out);
  }
  return false;
}

}  // namespace qrn
