// Objects: decoders for the small ASF header objects, each from a reader over
// the object's body (the bytes after its 24-byte GUID and size). A body that
// ends early yields what it holds; nothing here reads the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../MediaInfo.h"

namespace qrn::asf {

// Every object starts with its GUID and 64-bit size (which counts these 24
// bytes too).
constexpr uint64_t kObjectHeaderSize = 24;
// Stream numbers are 7 bits; 0 is not a stream.
constexpr uint32_t kMaxStreamNumber = 127;

struct FileProperties {
  uint64_t fileSize = 0;       // bytes; not valid for a broadcast
  uint64_t playDuration = 0;   // 100-ns units, preroll included; not valid for a broadcast
  uint64_t preroll = 0;        // milliseconds
  uint32_t flags = 0;          // bit 0: broadcast, bit 1: seekable
  uint32_t minPacketSize = 0;  // bytes; equal to the maximum in a file of fixed-size packets
  uint32_t maxPacketSize = 0;
  uint32_t maxBitrate = 0;     // bits per second
  bool broadcast() const { return flags & 1; }
  // Seconds of play: the play duration less the preroll; negative when the
  // object does not give it.
  double duration() const;
};
bool readFileProperties(ByteReader r, FileProperties& out);

struct StreamProperties {
  uint32_t number = 0;         // 1..127
  StreamInfo stream;           // kind, codec and the figures the format block gives
  bool codecNamed = false;     // false: the codec is shown by its code (fourcc, format tag)
};
// False when the body is too short for its fixed fields or the stream number
// is 0.
bool readStreamProperties(ByteReader r, StreamProperties& out);

struct ExtendedStreamProperties {
  uint32_t number = 0;
  uint32_t dataBitrate = 0;      // bits per second; 0 = not given
  uint32_t languageIndex = 0;    // into the language list
  uint64_t avgTimePerFrame = 0;  // 100-ns units; 0 = not given
  bool hasStreamProperties = false;  // a stream properties object is embedded
  StreamProperties streamProperties;
};
bool readExtendedStreamProperties(ByteReader r, ExtendedStreamProperties& out);

struct StreamBitrate {
  uint32_t number = 0;
  uint32_t bitrate = 0;          // average, bits per second
};
std::vector<StreamBitrate> readStreamBitrates(ByteReader r);

// RFC 1766 language tags ("en-us"), in the list's order.
std::vector<std::string> readLanguageList(ByteReader r);

struct CodecEntry {
  uint16_t type = 0;             // 1 video, 2 audio, else unknown
  std::string name;              // UTF-8
};
std::vector<CodecEntry> readCodecList(ByteReader r);

// Content description: title, author, copyright, description, rating (UTF-8,
// empty where absent).
struct ContentDescription {
  std::string title, author, copyright, description, rating;
};
ContentDescription readContentDescription(ByteReader r);

// Marker count (chapters); 0 when the body is too short.
uint32_t readMarkerCount(ByteReader r);

// Windows Media's own name for a video four-character code ("WMV8" for
// WMV2); null for the codes it shares with other containers.
const char* videoCodecName(uint32_t compression);
// A codec name for the Windows Media audio format tags; null for the others.
const char* windowsMediaAudioName(uint16_t formatTag);

}  // namespace qrn::asf
