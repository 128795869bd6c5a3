#include "StreamTypes.h"

#include "../tags/Language.h"

namespace qrn {

namespace {

constexpr uint8_t kRegistrationDescriptor = 0x05;
constexpr uint8_t kLanguageDescriptor = 0x0A;
constexpr uint8_t kTeletextDescriptor = 0x56;
constexpr uint8_t kDvbSubtitleDescriptor = 0x59;
constexpr uint8_t kAc3Descriptor = 0x6A;
constexpr uint8_t kEac3Descriptor = 0x7A;
constexpr uint8_t kDtsDescriptor = 0x7B;
constexpr size_t kLanguageCodeBytes = 3;
// Descriptors looked at per stream; a loop longer than this is damage.
constexpr size_t kMaxDescriptors = 64;

constexpr const char* kDvbSubtitleName = "DVB Subtitle";
constexpr const char* kTeletextName = "Teletext";
constexpr const char* kPgsName = "PGS";
constexpr const char* kDtsName = "DTS";
constexpr const char* kTrueHdName = "TrueHD";
constexpr const char* kMpeg4VisualName = "MPEG-4 Visual";

EsDescription named(const char* name, StreamKind kind) {
  EsDescription d;
  d.name = name;
  d.kind = kind;
  return d;
}

EsDescription byCodec(EsCodec codec) {
  EsDescription d;
  d.codec = codec;
  return d;
}

EsDescription byType(uint8_t type, bool hdmv) {
  switch (type) {
    case 0x01: case 0x02: return byCodec(EsCodec::MpegVideo);
    case 0x03: case 0x04: return byCodec(EsCodec::MpegAudio);
    case 0x0F: return byCodec(EsCodec::Aac);
    case 0x11: return byCodec(EsCodec::Latm);
    case 0x10: return named(kMpeg4VisualName, StreamKind::Video);
    case 0x1B: return byCodec(EsCodec::H264);
    case 0x24: return byCodec(EsCodec::Hevc);
    case 0x81: return byCodec(EsCodec::Ac3);
    case 0x87: return byCodec(EsCodec::Eac3);
    default: break;
  }
  if (!hdmv) return EsDescription();
  // Blu-ray's own stream types.
  switch (type) {
    case 0x80: return byCodec(EsCodec::Lpcm);
    case 0x82: case 0x85: case 0x86: case 0xA2: return named(kDtsName, StreamKind::Audio);
    case 0x83: return named(kTrueHdName, StreamKind::Audio);
    case 0x84: case 0xA1: return byCodec(EsCodec::Eac3);
    case 0x90: return named(kPgsName, StreamKind::Subtitle);
    default: break;
  }
  return EsDescription();
}

}  // namespace

bool hasRegistration(const uint8_t* desc, size_t size, const char* format) {
  size_t seen = 0;
  for (size_t i = 0; size >= 2 && i <= size - 2 && seen < kMaxDescriptors; ++seen) {
    uint8_t tag = desc[i], len = desc[i + 1];
    if (len > size - i - 2) break;
    if (tag == kRegistrationDescriptor && len >= 4 && desc[i + 2] == format[0] && desc[i + 3] == format[1] &&
        desc[i + 4] == format[2] && desc[i + 5] == format[3])
      return true;
    i += 2u + len;
  }
  return false;
}

namespace {

// Private PES data named by one of its descriptors; false when this one does not.
bool typeFromDescriptor(uint8_t tag, const uint8_t* descriptor, size_t size, EsDescription& out) {
  if (tag == kAc3Descriptor || hasRegistration(descriptor, size, "AC-3")) out.codec = EsCodec::Ac3;
  else if (tag == kEac3Descriptor || hasRegistration(descriptor, size, "EAC3")) out.codec = EsCodec::Eac3;
  else if (tag == kDtsDescriptor) out.name = kDtsName, out.kind = StreamKind::Audio;
  else if (tag == kDvbSubtitleDescriptor) out.name = kDvbSubtitleName, out.kind = StreamKind::Subtitle;
  else if (tag == kTeletextDescriptor) out.name = kTeletextName, out.kind = StreamKind::Subtitle;
  else return false;
  return true;
}

}  // namespace

EsDescription describeStream(uint8_t type, const uint8_t* desc, size_t size, bool hdmv) {
  EsDescription out = byType(type, hdmv);
  bool typed = out.codec != EsCodec::Unknown || out.name;
  size_t seen = 0;
  for (size_t i = 0; size >= 2 && i <= size - 2 && seen < kMaxDescriptors; ++seen) {
    uint8_t tag = desc[i], len = desc[i + 1];
    // A descriptor longer than its loop ends the loop.
    if (len > size - i - 2) break;
    const uint8_t* body = desc + i + 2;
    // Subtitle descriptors carry their language first, like ISO 639 ones.
    bool languageFirst = tag == kLanguageDescriptor || tag == kDvbSubtitleDescriptor || tag == kTeletextDescriptor;
    if (languageFirst && len >= kLanguageCodeBytes && out.language.empty())
      out.language = iso639FromTag(std::string_view(reinterpret_cast<const char*>(body), kLanguageCodeBytes));
    if (!typed && type == kPrivatePesType) typed = typeFromDescriptor(tag, desc + i, len + 2u, out);
    i += 2u + len;
  }
  return out;
}

}  // namespace qrn
