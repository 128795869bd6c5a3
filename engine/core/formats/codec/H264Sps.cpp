#include "H264Sps.h"

#include "BitReader.h"
#include "StartCodes.h"

namespace qrn {

namespace {

// An SPS with VUI fits well within this; longer ones are cut (and then fail).
constexpr size_t kMaxSpsBytes = 512;
constexpr uint8_t kSpsNalType = 7;
constexpr uint32_t kMaxPocCycle = 255;
constexpr uint32_t kMaxDimensionUnits = 1 << 12;
constexpr uint8_t kExtendedSar = 255;
constexpr uint8_t kSarTable[17][2] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                       {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                       {64, 33}, {160, 99}, {4, 3},  {3, 2},   {2, 1}};

void skipScalingList(BitReader& br, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !br.bad; ++j) {
    if (next != 0) next = (last + br.se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

bool highProfile(uint32_t p) {
  return p == 100 || p == 110 || p == 122 || p == 244 || p == 44 || p == 83 || p == 86 || p == 118 ||
         p == 128 || p == 138 || p == 139 || p == 134 || p == 135;
}

// The chroma format of a high profile's SPS, with its scaling lists stepped
// over; 1 (4:2:0) for the others. separatePlanes is set for 4:4:4 coded as
// three planes.
uint32_t readChromaFormat(BitReader& br, uint32_t profile, bool& separatePlanes) {
  separatePlanes = false;
  if (!highProfile(profile)) return 1;
  uint32_t chroma = br.ue();
  if (chroma == 3) separatePlanes = br.bit();
  br.ue();  // bit_depth_luma_minus8
  br.ue();  // bit_depth_chroma_minus8
  br.bit();
  if (br.bit()) {
    for (int i = 0; i < (chroma != 3 ? 8 : 12) && !br.bad; ++i)
      if (br.bit()) skipScalingList(br, i < 6 ? 16 : 64);
  }
  return chroma;
}

// Steps over the picture order count fields; false for a cycle longer than
// the standard allows.
bool skipPictureOrder(BitReader& br) {
  uint32_t pocType = br.ue();
  if (pocType == 0) {
    br.ue();
  } else if (pocType == 1) {
    br.bit();
    br.se();
    br.se();
    uint32_t cycle = br.ue();
    if (cycle > kMaxPocCycle) return false;
    for (uint32_t i = 0; i < cycle && !br.bad; ++i) br.se();
  }
  return true;
}

// The pixel shape and frame rate of the VUI; both left unset when it is cut.
void readVui(BitReader& br, H264Sps& out) {
  if (br.bit()) {
    uint32_t idc = br.bits(8);
    if (idc == kExtendedSar) {
      out.sarNum = br.bits(16);
      out.sarDen = br.bits(16);
    } else if (idc < 17) {
      out.sarNum = kSarTable[idc][0];
      out.sarDen = kSarTable[idc][1];
    }
  }
  if (br.bit()) br.bit();  // overscan
  if (br.bit()) {          // video signal type
    br.bits(4);
    if (br.bit()) br.bits(24);
  }
  if (br.bit()) {
    br.ue();
    br.ue();
  }
  if (br.bit()) {
    uint32_t tick = br.bits(32), scale = br.bits(32);
    if (!br.bad && tick) out.frameRate = double(scale) / (2.0 * tick);
  }
  if (br.bad) out.sarNum = out.sarDen = 0, out.frameRate = 0;
}

bool decodeSps(BitReader& br, H264Sps& out) {
  uint32_t profile = br.bits(8);
  br.bits(16);  // constraint flags, level
  br.ue();      // seq_parameter_set_id
  bool separatePlanes = false;
  uint32_t chroma = readChromaFormat(br, profile, separatePlanes);
  br.ue();  // log2_max_frame_num_minus4
  if (!skipPictureOrder(br)) return false;
  br.ue();  // max_num_ref_frames
  br.bit();
  uint32_t widthMbs = br.ue() + 1, heightUnits = br.ue() + 1;
  if (br.bad || widthMbs > kMaxDimensionUnits || heightUnits > kMaxDimensionUnits) return false;
  uint32_t frameMbsOnly = br.bit();
  if (!frameMbsOnly) br.bit();
  br.bit();
  uint32_t cropL = 0, cropR = 0, cropT = 0, cropB = 0;
  if (br.bit()) {
    cropL = br.ue(), cropR = br.ue(), cropT = br.ue(), cropB = br.ue();
  }
  uint32_t arrayType = separatePlanes ? 0 : chroma;
  uint32_t cropX = arrayType == 0 ? 1 : (arrayType == 3 ? 1 : 2);
  uint32_t cropY = (arrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
  uint64_t w = uint64_t(widthMbs) * 16, h = uint64_t(heightUnits) * 16 * (2 - frameMbsOnly);
  uint64_t cw = uint64_t(cropX) * (uint64_t(cropL) + cropR), ch = uint64_t(cropY) * (uint64_t(cropT) + cropB);
  if (br.bad || cw >= w || ch >= h) return false;
  out.width = static_cast<uint32_t>(w - cw);
  out.height = static_cast<uint32_t>(h - ch);
  if (br.bit()) readVui(br, out);
  return true;
}

}  // namespace

bool decodeH264Sps(const uint8_t* nal, size_t size, H264Sps& out) {
  if (size < 1 || (nal[0] & 0x1F) != kSpsNalType) return false;
  uint8_t rbsp[kMaxSpsBytes];
  BitReader br(rbsp, copyRbsp(nal, size, 1, rbsp, kMaxSpsBytes));
  out = H264Sps();
  return decodeSps(br, out);
}

bool findH264Sps(const uint8_t* data, size_t size, H264Sps& out) {
  for (size_t at = findStartPrefix(data, size, 0); at < size; at = findStartPrefix(data, size, at + 1)) {
    if (size - at >= 4 && (data[at + 3] & 0x1F) == kSpsNalType) return decodeH264Sps(data + at + 3, size - at - 3, out);
  }
  return false;
}

}  // namespace qrn
