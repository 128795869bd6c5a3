// ASF (Windows Media: WMV, WMA): the header object, walked object by object
// through positioned reads: file properties (duration), stream properties
// (codec and its figures), the header extension (extended stream
// properties with frame rate and language, the language list, the metadata
// library), the codec list, stream bit rates, and the content descriptions
// (tags, cover). The data object is not read, except its first packets for
// the frame rate of a video stream whose header does not give one.
#include <algorithm>

#include "../Formats.h"
#include "../common/FrameRateGuess.h"
#include "../../Tags.h"
#include "../tags/Cover.h"
#include "../tags/Language.h"
#include "DataPackets.h"
#include "Guid.h"
#include "Metadata.h"
#include "Objects.h"

namespace qrn {

namespace {

using namespace asf;

// Objects looked at in the header and in its extension together.
constexpr size_t kMaxObjects = 1024;
// Most bytes read of one small object (stream properties, lists); the
// decoders need far fewer, and a longer body yields what was read of it.
constexpr uint64_t kMaxObjectRead = 64 * 1024;
// Header object: GUID, size, object count and two reserved bytes.
constexpr uint64_t kHeaderFixed = 30;
// Header extension: reserved GUID, reserved word and data size.
constexpr uint64_t kExtensionFixed = 22;
// Data object: GUID, size, file id, packet count and a reserved word.
constexpr uint64_t kDataObjectFixed = 50;
constexpr double kHundredNsPerSecond = 1e7;

struct ObjectHeader {
  Guid id;
  uint64_t at = 0;       // offset of the GUID
  uint64_t size = 0;     // whole object
  uint64_t end = 0;      // at + size, or the end of its parent when it claims more
};

struct Header {
  FileProperties file;
  bool haveFile = false;
  std::vector<StreamProperties> streams;  // in the order found
  std::vector<ExtendedStreamProperties> extended;
  std::vector<StreamBitrate> bitrates;
  std::vector<std::string> languages;
  std::vector<CodecEntry> codecs;
  ContentDescription description;
  Metadata content;                       // extended content description
  Metadata library;                       // metadata library
  uint32_t markers = 0;
  size_t objects = 0;
};

bool readObjectHeader(MediaSource& src, uint64_t at, uint64_t end, ObjectHeader& out) {
  uint8_t b[kObjectHeaderSize];
  if (at > end || end - at < kObjectHeaderSize || !src.readExact(at, b, sizeof b)) return false;
  out.id = guidAt(b);
  out.at = at;
  out.size = ByteReader::loadLe32(b + 16) | uint64_t(ByteReader::loadLe32(b + 20)) << 32;
  // An object smaller than its own header cannot be stepped over.
  if (out.size < kObjectHeaderSize) return false;
  out.end = out.size > end - at ? end : at + out.size;
  return true;
}

std::vector<uint8_t> readBody(MediaSource& src, const ObjectHeader& o) {
  uint64_t n = std::min(o.end - o.at - kObjectHeaderSize, kMaxObjectRead);
  return src.read(o.at + kObjectHeaderSize, static_cast<size_t>(n));
}

void addStream(Header& h, const StreamProperties& s) {
  for (const auto& known : h.streams)
    if (known.number == s.number) return;
  h.streams.push_back(s);
}

void walkObjects(MediaSource& src, uint64_t at, uint64_t end, Header& h, bool inExtension) {
  ObjectHeader o;
  while (h.objects < kMaxObjects && readObjectHeader(src, at, end, o)) {
    ++h.objects;
    uint64_t bodyAt = o.at + kObjectHeaderSize;
    if (o.id == kFileProperties) {
      std::vector<uint8_t> b = readBody(src, o);
      h.haveFile = readFileProperties(ByteReader(b.data(), b.size()), h.file);
    } else if (o.id == kStreamProperties) {
      std::vector<uint8_t> b = readBody(src, o);
      StreamProperties s;
      if (readStreamProperties(ByteReader(b.data(), b.size()), s)) addStream(h, s);
    } else if (o.id == kHeaderExtension && !inExtension) {
      // Its objects follow its fixed fields; the extension holds no further extension.
      if (o.end - bodyAt >= kExtensionFixed) walkObjects(src, bodyAt + kExtensionFixed, o.end, h, true);
    } else if (o.id == kExtendedStreamProperties) {
      std::vector<uint8_t> b = readBody(src, o);
      ExtendedStreamProperties e;
      if (readExtendedStreamProperties(ByteReader(b.data(), b.size()), e)) {
        h.extended.push_back(e);
        if (e.hasStreamProperties) addStream(h, e.streamProperties);
      }
    } else if (o.id == kLanguageList) {
      std::vector<uint8_t> b = readBody(src, o);
      if (h.languages.empty()) h.languages = readLanguageList(ByteReader(b.data(), b.size()));
    } else if (o.id == kCodecList) {
      std::vector<uint8_t> b = readBody(src, o);
      if (h.codecs.empty()) h.codecs = readCodecList(ByteReader(b.data(), b.size()));
    } else if (o.id == kStreamBitrateProperties) {
      std::vector<uint8_t> b = readBody(src, o);
      if (h.bitrates.empty()) h.bitrates = readStreamBitrates(ByteReader(b.data(), b.size()));
    } else if (o.id == kContentDescription) {
      std::vector<uint8_t> b = readBody(src, o);
      h.description = readContentDescription(ByteReader(b.data(), b.size()));
    } else if (o.id == kExtendedContentDescription) {
      readExtendedContentDescription(src, bodyAt, o.end, h.content);
    } else if (o.id == kMetadataLibrary) {
      readMetadataLibrary(src, bodyAt, o.end, h.library);
    } else if (o.id == kMarker) {
      std::vector<uint8_t> b = readBody(src, o);
      h.markers = readMarkerCount(ByteReader(b.data(), b.size()));
    }
    // An object that claims more than its parent holds ends the walk.
    if (o.end != o.at + o.size) break;
    at = o.end;
  }
}

const ExtendedStreamProperties* extendedFor(const Header& h, uint32_t number) {
  for (const auto& e : h.extended)
    if (e.number == number) return &e;
  return nullptr;
}

// The codec list names codecs in stream order per kind; its name stands in
// for a codec known only by its code.
const CodecEntry* codecEntryFor(const Header& h, StreamKind kind, size_t indexOfKind) {
  uint16_t type = kind == StreamKind::Video ? 1 : kind == StreamKind::Audio ? 2 : 0;
  for (const auto& c : h.codecs)
    if (c.type == type && indexOfKind-- == 0) return &c;
  return nullptr;
}

void addTags(const Header& h, MediaInfo& info) {
  const ContentDescription& d = h.description;
  addTag(info, kTagTitle, d.title);
  addTag(info, kTagArtist, d.author);
  addTag(info, "copyright", d.copyright);
  addTag(info, kTagComment, d.description);
  addTag(info, "rating", d.rating);
  addMetadataTags(h.content, info);
  addMetadataTags(h.library, info);
  offerCover(info.cover, h.content.cover);
  offerCover(info.cover, h.library.cover);
}

}  // namespace

bool asfSignature(const uint8_t* head, size_t n) { return n >= kHeaderFixed && guidAt(head) == kHeaderObject; }

bool parseAsf(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!asfSignature(probe.data(), probe.size())) return false;
  info.container = "ASF";
  uint64_t headerSize = ByteReader(probe.data() + 16, 8).le64();
  // A header smaller than its own fixed fields holds nothing to show.
  if (headerSize < kHeaderFixed) return true;
  if (headerSize > src.size()) info.truncated = true;
  uint64_t headerEnd = std::min(headerSize, src.size());

  Header h;
  walkObjects(src, kHeaderFixed, headerEnd, h, false);

  // The data object's own header says how long the file should be; a size
  // of 0 (a file written live) runs to the end.
  uint8_t d[kObjectHeaderSize];
  bool haveData = headerSize <= src.size() && src.size() - headerSize >= kDataObjectFixed &&
                  src.readExact(headerSize, d, sizeof d) && guidAt(d) == kDataObject;
  uint64_t dataEnd = src.size();
  if (haveData) {
    uint64_t dataSize = ByteReader(d + 16, 8).le64();
    if (dataSize > src.size() - headerSize) info.truncated = true;
    else if (dataSize >= kDataObjectFixed) dataEnd = headerSize + dataSize;
  }
  if (h.haveFile && !h.file.broadcast() && h.file.fileSize > src.size()) info.truncated = true;

  if (h.haveFile) info.duration = h.file.duration();
  size_t videos = 0, audios = 0;
  for (const StreamProperties& sp : h.streams) {
    StreamInfo s = sp.stream;
    size_t& ofKind = s.kind == StreamKind::Video ? videos : audios;
    if (!sp.codecNamed && s.kind != StreamKind::Data)
      if (const CodecEntry* c = codecEntryFor(h, s.kind, ofKind); c && !c->name.empty()) s.codec = c->name;
    if (s.kind != StreamKind::Data) ++ofKind;
    if (const ExtendedStreamProperties* e = extendedFor(h, sp.number)) {
      if (s.kind == StreamKind::Video && e->avgTimePerFrame)
        s.frameRate = kHundredNsPerSecond / double(e->avgTimePerFrame);
      if (e->languageIndex < h.languages.size()) s.language = iso639FromTag(h.languages[e->languageIndex]);
      if (e->dataBitrate) s.bitRate = e->dataBitrate;
    }
    for (const StreamBitrate& b : h.bitrates)
      if (b.number == sp.number && b.bitrate) s.bitRate = b.bitrate;
    if (s.kind == StreamKind::Video && s.frameRate == 0 && haveData && h.haveFile &&
        h.file.minPacketSize == h.file.maxPacketSize) {
      // Presentation times are in milliseconds.
      std::vector<int64_t> times = firstPresentationTimes(src, headerSize + kDataObjectFixed, dataEnd,
                                                          h.file.minPacketSize, sp.number);
      s.frameRate = frameRateFromTimes(times, 1000);
    }
    info.streams.push_back(s);
  }
  info.chapters = h.markers;
  addTags(h, info);
  return true;
}

}  // namespace qrn
