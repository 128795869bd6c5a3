#include "Labels.h"

#include <cstdio>

namespace qrn::mxf {

namespace {

// Bytes 8-12 of the data definitions (RP 224): picture, sound, data
// essence tracks and timecode tracks.
constexpr uint8_t kPictureTrack[5] = {0x01, 0x03, 0x02, 0x02, 0x01};
constexpr uint8_t kSoundTrack[5] = {0x01, 0x03, 0x02, 0x02, 0x02};
constexpr uint8_t kDataTrack[5] = {0x01, 0x03, 0x02, 0x02, 0x03};
constexpr uint8_t kTimecodeTrack[4] = {0x01, 0x03, 0x02, 0x01};
// Bytes 8-11 of picture coding labels: uncompressed and compressed pictures.
constexpr uint8_t kUncompressedPicture[4] = {0x04, 0x01, 0x02, 0x01};
constexpr uint8_t kCompressedPicture[4] = {0x04, 0x01, 0x02, 0x02};
// Bytes 8-11 of sound labels: uncompressed and compressed sound coding.
constexpr uint8_t kUncompressedSound[4] = {0x04, 0x02, 0x02, 0x01};
constexpr uint8_t kCompressedSound[4] = {0x04, 0x02, 0x02, 0x02};
// Bytes 8-12 of generic container labels; byte 13 names the mapping.
constexpr uint8_t kGenericContainer[5] = {0x0D, 0x01, 0x03, 0x01, 0x02};

bool at8(const Ul& ul, const uint8_t* bytes, size_t n) {
  return ul.startsWith(kSmptePrefix, sizeof kSmptePrefix) && std::memcmp(ul.bytes + 8, bytes, n) == 0;
}

}  // namespace

StreamKind dataDefinitionKind(const Ul& ul, bool& known) {
  known = true;
  if (at8(ul, kPictureTrack, sizeof kPictureTrack)) return StreamKind::Video;
  if (at8(ul, kSoundTrack, sizeof kSoundTrack)) return StreamKind::Audio;
  if (at8(ul, kDataTrack, sizeof kDataTrack) || at8(ul, kTimecodeTrack, sizeof kTimecodeTrack))
    return StreamKind::Data;
  known = false;
  return StreamKind::Data;
}

std::string pictureCodingName(const Ul& ul) {
  if (at8(ul, kUncompressedPicture, sizeof kUncompressedPicture)) return "Uncompressed";
  if (!at8(ul, kCompressedPicture, sizeof kCompressedPicture)) return "";
  uint8_t family = ul.bytes[12], kind = ul.bytes[13];
  switch (family) {
    case 0x01:
      // MPEG compression: byte 13 holds the standard and its profile.
      if (kind >= 0x01 && kind <= 0x0F) return "MPEG-2 Video";
      if (kind >= 0x10 && kind <= 0x1F) return "MPEG-1 Video";
      if (kind >= 0x20 && kind <= 0x2F) return "MPEG-4 Visual";
      if (kind >= 0x30 && kind <= 0x3F) return "H.264";
      return "";
    case 0x02: return "DV";
    case 0x03:
      // Individually coded pictures: JPEG 2000, ProRes and others.
      if (kind == 0x01) return "JPEG 2000";
      if (kind == 0x06) return "ProRes";
      return "";
    case 0x71: return "VC-3";
    default: return "";
  }
}

std::string soundCodingName(const Ul& ul) {
  if (at8(ul, kUncompressedSound, sizeof kUncompressedSound)) return "PCM";
  if (!at8(ul, kCompressedSound, sizeof kCompressedSound)) return "";
  // 03.01.01: A-law; 03.02.01: AC-3; 03.02.1C: Dolby E.
  if (ul.bytes[12] == 0x03 && ul.bytes[13] == 0x01 && ul.bytes[14] == 0x01) return "A-law";
  if (ul.bytes[12] == 0x03 && ul.bytes[13] == 0x02 && ul.bytes[14] == 0x01) return "AC-3";
  if (ul.bytes[12] == 0x03 && ul.bytes[13] == 0x02 && ul.bytes[14] == 0x1C) return "Dolby E";
  return "";
}

std::string containerCodecName(const Ul& ul, StreamKind kind) {
  if (!at8(ul, kGenericContainer, sizeof kGenericContainer)) return "";
  switch (ul.bytes[13]) {
    case 0x01: return kind == StreamKind::Video ? "MPEG-2 Video" : "PCM";  // D-10: IMX with AES3 sound
    case 0x02: return kind == StreamKind::Video ? "DV" : "PCM";            // DV with its own audio
    case 0x06: return kind == StreamKind::Audio ? "PCM" : "";              // AES3 and broadcast wave
    case 0x0C: return kind == StreamKind::Video ? "JPEG 2000" : "";
    case 0x10: return kind == StreamKind::Video ? "H.264" : "";
    case 0x11: return kind == StreamKind::Video ? "VC-3" : "";
    case 0x1C: return kind == StreamKind::Video ? "ProRes" : "";
    default: return "";
  }
}

std::string labelText(const Ul& ul) {
  char buf[3 * 8];
  std::snprintf(buf, sizeof buf, "%02X.%02X.%02X.%02X.%02X.%02X.%02X.%02X", ul.bytes[8], ul.bytes[9], ul.bytes[10],
                ul.bytes[11], ul.bytes[12], ul.bytes[13], ul.bytes[14], ul.bytes[15]);
  return buf;
}

}  // namespace qrn::mxf
