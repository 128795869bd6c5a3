#include "Objects.h"

#include <cstring>

#include "../tags/TextDecoding.h"
#include "../riff/WaveFormat.h"
#include "Guid.h"

namespace qrn::asf {

namespace {

// Entries kept from lists whose counts come from the file.
constexpr size_t kMaxCodecEntries = 64;
constexpr size_t kMaxLanguages = 128;
constexpr size_t kMaxBitrateRecords = kMaxStreamNumber;
// 100-ns units in a second.
constexpr double kHundredNsPerSecond = 1e7;
// Fixed fields of a stream properties body: two GUIDs, time offset, the two
// data lengths, flags and a reserved word.
constexpr uint64_t kStreamPropertiesFixed = 54;
// A video stream type's data: encoded size, flags and format data size before
// the BITMAPINFOHEADER.
constexpr uint64_t kVideoInfoFixed = 11;
// BITMAPINFOHEADER up to and including its compression code.
constexpr uint64_t kBitmapHeaderCore = 20;
// Fixed fields of an extended stream properties body.
constexpr uint64_t kExtendedFixed = 64;

std::string utf16Le(ByteReader& r, uint64_t bytes) {
  ByteReader s = r.sub(bytes);
  return utf16ToUtf8(s.data(), s.size(), false);
}

struct FourCcName {
  uint32_t code;
  const char* name;
};

// Windows Media names by version: WMV1 is Windows Media Video 7, WMV2 is 8,
// WMV3 is 9; WMVA and WVC1 are VC-1 (advanced profile).
constexpr FourCcName kVideoNames[] = {
    {fourCc("WMV1"), "WMV7"}, {fourCc("WMV2"), "WMV8"}, {fourCc("WMV3"), "WMV9"},
    {fourCc("WMVA"), "VC-1"}, {fourCc("WVC1"), "VC-1"}, {fourCc("WMVP"), "WMV9 Image"},
    {fourCc("WVP2"), "WMV9 Image v2"}, {fourCc("MSS1"), "WMV Screen"}, {fourCc("MSS2"), "WMV9 Screen"},
};

void readAudio(ByteReader typeData, StreamProperties& out) {
  WaveFormat f;
  if (!readWaveFormat(typeData, f)) {
    out.stream.kind = StreamKind::Audio;
    return;
  }
  out.stream = waveFormatStream(f);
  if (const char* name = windowsMediaAudioName(f.formatTag)) {
    out.stream.codec = name;
    out.codecNamed = true;
  } else {
    out.codecNamed = out.stream.codec.rfind("format ", 0) != 0;
  }
}

void readVideo(ByteReader r, StreamProperties& out) {
  StreamInfo& s = out.stream;
  s.kind = StreamKind::Video;
  if (!r.has(kVideoInfoFixed)) return;
  s.width = r.le32();
  s.height = r.le32();
  r.skip(3);  // reserved flags and the format data size
  if (!r.has(kBitmapHeaderCore)) return;
  r.skip(4);  // biSize
  // BITMAPINFOHEADER's own size wins over the encoded size; a negative
  // height marks a top-down picture.
  auto width = static_cast<int32_t>(r.le32());
  auto height = static_cast<int32_t>(r.le32());
  r.skip(4);  // planes and bit count
  uint32_t compression = r.le32();
  if (width > 0) s.width = static_cast<uint32_t>(width);
  if (height != 0 && height != INT32_MIN) s.height = static_cast<uint32_t>(height < 0 ? -height : height);
  // Windows Media's own names first, then the codes every container shares.
  const char* name = videoCodecName(compression);
  if (name) s.codec = name;
  bool shared = !name && nameBitmapCompression(compression, s);
  out.codecNamed = name || (shared && compression != 0);
}

}  // namespace

double FileProperties::duration() const {
  if (broadcast() || playDuration == 0) return -1;
  double seconds = double(playDuration) / kHundredNsPerSecond - double(preroll) / 1000;
  return seconds >= 0 ? seconds : -1;
}

bool readFileProperties(ByteReader r, FileProperties& out) {
  r.skip(16);  // file id
  out.fileSize = r.le64();
  r.skip(16);  // creation date and data packet count
  out.playDuration = r.le64();
  r.skip(8);   // send duration
  out.preroll = r.le64();
  out.flags = r.le32();
  out.minPacketSize = r.le32();
  out.maxPacketSize = r.le32();
  out.maxBitrate = r.le32();
  return !r.failed();
}

bool readStreamProperties(ByteReader r, StreamProperties& out) {
  if (!r.has(kStreamPropertiesFixed)) return false;
  Guid type = guidAt(r.here());
  r.skip(16 + 16 + 8);  // stream type, error correction type, time offset
  uint32_t typeDataLength = r.le32();
  r.skip(4);            // error correction data length
  out.number = r.le16() & 0x7F;
  r.skip(4);            // reserved
  if (out.number == 0) return false;
  ByteReader typeData = r.sub(typeDataLength);
  out.stream = StreamInfo();
  out.stream.id = out.number;
  out.codecNamed = true;
  if (type == kAudioMedia) {
    readAudio(typeData, out);
  } else if (type == kVideoMedia) {
    readVideo(typeData, out);
  } else if (type == kJfifMedia || type == kDegradableJpegMedia) {
    out.stream.kind = StreamKind::Video;
    out.stream.codec = "JPEG";
    if (typeData.has(8)) {
      out.stream.width = typeData.le32();
      out.stream.height = typeData.le32();
    }
  } else if (type == kCommandMedia) {
    out.stream.codec = "Script commands";
  } else if (type == kFileTransferMedia) {
    out.stream.codec = "File transfer";
  } else {
    out.stream.codec = type == kBinaryMedia ? "Binary" : "";
    out.codecNamed = type == kBinaryMedia;
  }
  return true;
}

bool readExtendedStreamProperties(ByteReader r, ExtendedStreamProperties& out) {
  if (!r.has(kExtendedFixed)) return false;
  r.skip(16);  // start and end time
  out.dataBitrate = r.le32();
  r.skip(4 * 6);  // buffer sizes, alternate rates, maximum object size
  r.skip(4);      // flags
  out.number = r.le16() & 0x7F;
  out.languageIndex = r.le16();
  out.avgTimePerFrame = r.le64();
  uint16_t names = r.le16();
  uint16_t extensions = r.le16();
  // Each name and extension system is checked against what remains, so the
  // counts cannot make this loop run past the body.
  for (uint32_t i = 0; i < names && !r.failed(); ++i) {
    r.skip(2);  // language index
    r.skip(r.le16());
  }
  for (uint32_t i = 0; i < extensions && !r.failed(); ++i) {
    r.skip(16 + 2);  // extension system GUID and data size
    r.skip(r.le32());
  }
  if (r.failed() || out.number == 0) return out.number != 0;
  // What follows may be the stream's own stream properties object.
  if (r.has(kObjectHeaderSize) && guidAt(r.here()) == kStreamProperties) {
    r.skip(16);
    uint64_t size = r.le64();
    if (size >= kObjectHeaderSize)
      out.hasStreamProperties = readStreamProperties(r.sub(size - kObjectHeaderSize), out.streamProperties);
  }
  return true;
}

std::vector<StreamBitrate> readStreamBitrates(ByteReader r) {
  std::vector<StreamBitrate> out;
  uint16_t count = r.le16();
  for (uint32_t i = 0; i < count && i < kMaxBitrateRecords && r.has(6); ++i) {
    StreamBitrate b;
    b.number = r.le16() & 0x7F;
    b.bitrate = r.le32();
    out.push_back(b);
  }
  return out;
}

std::vector<std::string> readLanguageList(ByteReader r) {
  std::vector<std::string> out;
  uint16_t count = r.le16();
  for (uint32_t i = 0; i < count && i < kMaxLanguages && r.has(1); ++i) {
    uint8_t bytes = r.u8();
    if (!r.has(bytes)) break;
    out.push_back(utf16Le(r, bytes));
  }
  return out;
}

std::vector<CodecEntry> readCodecList(ByteReader r) {
  std::vector<CodecEntry> out;
  r.skip(16);  // reserved GUID
  uint32_t count = r.le32();
  for (uint32_t i = 0; i < count && i < kMaxCodecEntries && r.has(4); ++i) {
    CodecEntry e;
    e.type = r.le16();
    // Name and description lengths count 16-bit characters.
    uint32_t nameChars = r.le16();
    if (!r.has(uint64_t(nameChars) * 2)) break;
    e.name = utf16Le(r, uint64_t(nameChars) * 2);
    r.skip(uint64_t(r.le16()) * 2);  // description
    r.skip(r.le16());                // codec information
    if (r.failed()) break;
    out.push_back(e);
  }
  return out;
}

ContentDescription readContentDescription(ByteReader r) {
  ContentDescription out;
  uint16_t lengths[5];
  for (uint16_t& n : lengths) n = r.le16();
  if (r.failed()) return out;
  std::string* fields[5] = {&out.title, &out.author, &out.copyright, &out.description, &out.rating};
  // A length past the end of the body yields what the body holds.
  for (int i = 0; i < 5; ++i) *fields[i] = utf16Le(r, lengths[i]);
  return out;
}

uint32_t readMarkerCount(ByteReader r) {
  r.skip(16);  // reserved GUID
  uint32_t count = r.le32();
  return r.failed() ? 0 : count;
}

const char* videoCodecName(uint32_t compression) {
  for (const auto& entry : kVideoNames)
    if (entry.code == compression) return entry.name;
  return nullptr;
}

const char* windowsMediaAudioName(uint16_t formatTag) {
  switch (formatTag) {
    case 0x0160: return "WMA v1";
    case 0x0161: return "WMA";
    case 0x0162: return "WMA Pro";
    case 0x0163: return "WMA Lossless";
    case 0x000A: return "WMA Voice";
    default: return nullptr;
  }
}

}  // namespace qrn::asf
