// Guid: the 16-byte identifiers that name every ASF object, written in the
// usual text form and compared with the bytes as they lie in the file (the
// first three fields little-endian, the last eight bytes as they are).
#pragma once

#include <cstdint>
#include <cstring>

namespace qrn::asf {

struct Guid {
  uint8_t bytes[16] = {};
  bool operator==(const Guid& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  bool operator!=(const Guid& o) const { return !(*this == o); }
};

namespace detail {

constexpr uint8_t hexValue(char c) {
  return c >= '0' && c <= '9' ? uint8_t(c - '0') : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10) : uint8_t(c - 'a' + 10);
}

constexpr uint8_t hexByte(const char* s, int at) { return uint8_t(hexValue(s[at]) << 4 | hexValue(s[at + 1])); }

}  // namespace detail

// "75B22630-668E-11CF-A6D9-00AA0062CE6C" as the file stores it.
constexpr Guid guid(const char (&text)[37]) {
  Guid g;
  // Text offsets of each stored byte: the 32-bit and two 16-bit fields are
  // little-endian on disk.
  constexpr int kAt[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 16; ++i) g.bytes[i] = detail::hexByte(text, kAt[i]);
  return g;
}

inline Guid guidAt(const uint8_t* p) {
  Guid g;
  std::memcpy(g.bytes, p, sizeof g.bytes);
  return g;
}

// Top-level objects.
constexpr Guid kHeaderObject = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kDataObject = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C");
// Objects inside the header.
constexpr Guid kFileProperties = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365");
constexpr Guid kStreamProperties = guid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
constexpr Guid kHeaderExtension = guid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
constexpr Guid kCodecList = guid("86D15240-311D-11D0-A3A4-00A0C90348F6");
constexpr Guid kMarker = guid("F487CD01-A951-11CF-8EE6-00C00C205365");
constexpr Guid kContentDescription = guid("75B22633-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kExtendedContentDescription = guid("D2D0A440-E307-11D2-97F0-00A0C95EA850");
constexpr Guid kStreamBitrateProperties = guid("7BF875CE-468D-11D1-8D82-006097C9A2B2");
// Objects inside the header extension.
constexpr Guid kExtendedStreamProperties = guid("14E6A5CB-C672-4332-8399-A96952065B5A");
constexpr Guid kLanguageList = guid("7C4346A9-EFE0-4BFC-B229-393EDE415C85");
constexpr Guid kMetadataLibrary = guid("44231C94-9498-49D1-A141-1D134E457054");
// Stream types.
constexpr Guid kAudioMedia = guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
constexpr Guid kVideoMedia = guid("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");
constexpr Guid kCommandMedia = guid("59DACFC0-59E6-11D0-A3AC-00A0C90348F6");
constexpr Guid kJfifMedia = guid("B61BE100-5B4E-11CF-A8FD-00805F5C442B");
constexpr Guid kDegradableJpegMedia = guid("35907DE0-E415-11CF-A917-00805F5C442B");
constexpr Guid kFileTransferMedia = guid("91BD222C-F21C-497A-8B6D-5AA86BFC0185");
constexpr Guid kBinaryMedia = guid("3AFB65E2-47EF-40F2-AC2C-70A90D71D343");

}  // namespace qrn::asf
