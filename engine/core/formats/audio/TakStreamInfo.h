// TakStreamInfo: TAK's metadata objects (a type byte and a 24-bit size, a
// CRC-24 closing the payload) and the bit fields of its STREAMINFO.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn {

// Metadata object types.
constexpr uint8_t kTakEnd = 0;
constexpr uint8_t kTakStreamInfo = 1;
constexpr uint8_t kTakLastFrame = 7;
// Bytes of an object's header and of the CRC at the end of its payload.
constexpr size_t kTakObjectHeader = 4;
constexpr size_t kTakCrcSize = 3;

struct TakStreamInfo {
  uint32_t codec = 0;          // 0 and 2: integer (TAK 1 and 2), 3 LossyWAV, 4 multichannel
  uint64_t samples = 0;        // per channel; 0 = unknown
  uint32_t sampleRate = 0;     // Hz
  uint32_t bitsPerSample = 0;
  uint32_t channels = 0;
  uint32_t frameSamples = 0;   // samples per channel in a frame; 0 = a frame type out of range
};

// The CRC-24 (OpenPGP's: polynomial 0x864CFB, start 0xB704CE) that closes
// each metadata object.
uint32_t takCrc24(const uint8_t* p, size_t n);

// True when the payload p[0..n) (its CRC at the end, least significant byte
// first) is intact.
bool takPayloadIntact(const uint8_t* p, size_t n);

// Decodes STREAMINFO's fields (least significant bit first) from the
// payload p[0..n) without its CRC; false when it is too short.
bool readTakStreamInfo(const uint8_t* p, size_t n, TakStreamInfo& out);

}  // namespace qrn
