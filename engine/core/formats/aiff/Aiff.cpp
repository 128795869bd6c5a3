// AIFF and AIFF-C: the FORM's chunks are walked by positioned reads of their
// headers, so large chunks anywhere (application data, annotations, ID3 tags
// with pictures) and the sound data itself are stepped over by their sizes.
// COMM gives the stream, SSND the size of the sound data, and NAME, AUTH,
// ANNO, (c) and ID3 chunks the tags.
#include <algorithm>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../../Tags.h"
#include "../tags/TextDecoding.h"
#include "../common/BigEndianCode.h"
#include "../Formats.h"
#include "../common/ChunkWalker.h"
#include "../common/SampleRate.h"
#include "../tags/Id3.h"
#include "Compression.h"
#include "Extended80.h"

namespace qrn {

namespace {

constexpr size_t kFormHeader = 12;
constexpr size_t kChunkHeader = 8;
// COMM of AIFF; AIFF-C adds the compression type (and its name, unused).
constexpr size_t kCommSize = 18;
constexpr size_t kAifcCommSize = 22;
// SSND starts with the offset of the sound data and a block size.
constexpr size_t kSsndHeader = 8;
// Most bytes read of a text chunk; the report shows far fewer.
constexpr size_t kMaxTextChunk = 1024;

struct Comm {
  bool found = false;
  uint16_t channels = 0;
  uint32_t frames = 0;        // sample frames, or packets for packetised codecs
  uint16_t sampleSize = 0;
  double rate = 0;            // Hz, exact
  uint32_t compression = bigEndianCode("NONE");
};

struct Sound {
  bool found = false;
  uint64_t bytes = 0;         // sound data present in the file
  bool cut = false;           // the file ends inside it
};

struct Text {
  const char* key;
  std::string value;
};

// The text chunks read, by their ids.
constexpr TagName kTextChunks[] = {
    {"NAME", kTagTitle}, {"AUTH", kTagArtist}, {"ANNO", kTagComment}, {"(c) ", "copyright"},
};

const char* textKey(uint32_t id) { return findTagName(kTextChunks, bigEndianCodeText(id)); }

void readComm(const std::vector<uint8_t>& body, bool aifc, Comm& comm) {
  if (body.size() < kCommSize) return;
  ByteReader r(body.data(), body.size());
  comm.channels = r.be16();
  comm.frames = r.be32();
  comm.sampleSize = r.be16();
  comm.rate = extended80ToDouble(r.here());
  r.skip(kExtended80Size);
  // An AIFF-C COMM too short for its compression type is taken as PCM.
  if (aifc && body.size() >= kAifcCommSize) comm.compression = r.be32();
  comm.found = true;
}

StreamInfo soundStream(const Comm& comm, const Sound& sound) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  AiffCodec codec = aiffCodec(comm.compression, comm.sampleSize);
  s.codec = codec.codec;
  s.bitDepth = codec.bitDepth;
  s.channels = comm.channels;
  s.sampleRate = wholeHertz(comm.rate);
  bool rateKnown = s.sampleRate != 0;

  uint64_t frames = uint64_t(comm.frames) * codec.packetFrames;
  uint64_t packetBytes = uint64_t(codec.packetBytes) * comm.channels;
  if (sound.found && packetBytes) {
    uint64_t present = sound.bytes / packetBytes * codec.packetFrames;
    // A streamed file counts no frames; a cut one has fewer than it says.
    if (comm.frames == 0 || (sound.cut && present < frames)) frames = present;
  }
  if (rateKnown && frames) s.duration = double(frames) / comm.rate;
  if (rateKnown && packetBytes)
    s.bitRate = bitRateOf(packetBytes, codec.packetFrames / comm.rate);
  else if (sound.found && s.duration > 0)
    s.bitRate = bitRateOf(sound.bytes, s.duration);
  return s;
}

// What the walk over the FORM's chunks finds.
struct FormChunks {
  bool aifc = false;
  bool sized = false;         // the FORM declares its size
  Comm comm;
  Sound sound;
  std::vector<Text> texts;
};

void readSound(MediaSource& src, ChunkWalk& walk, ChunkRef c, bool streamed, Sound& sound) {
  // Streamed: sizes are left 0 and the sound data runs to the end of the file.
  if (streamed && c.size == 0) {
    c.size = src.size() - c.offset;
    walk.resize(c.size);
  }
  uint8_t s[kSsndHeader];
  if (c.size < kSsndHeader || !src.readExact(c.offset, s, kSsndHeader)) return;
  uint64_t offset = ByteReader::loadBe32(s);
  uint64_t present = std::min(c.size, src.size() - c.offset) - kSsndHeader;
  sound.found = true;
  sound.bytes = offset > present ? 0 : present - offset;
  sound.cut = c.cut;
}

void takeChunk(MediaSource& src, ChunkWalk& walk, const ChunkRef& c, FormChunks& f, MediaInfo& info) {
  if (c.id == bigEndianCode("COMM") && !f.comm.found) {
    readComm(readChunkBody(src, c, kAifcCommSize), f.aifc, f.comm);
  } else if (c.id == bigEndianCode("SSND") && !f.sound.found) {
    readSound(src, walk, c, !f.sized, f.sound);
  } else if (c.id == bigEndianCode("ID3 ") || c.id == bigEndianCode("id3 ")) {
    readId3v2At(src, c.offset, info, c.offset + c.size);
  } else if (const char* key = textKey(c.id)) {
    auto text = readChunkBody(src, c, kMaxTextChunk);
    size_t n = c.size > kMaxTextChunk ? withoutCutSequence(text.data(), text.size()) : text.size();
    if (n) f.texts.push_back({key, utf8OrLatin1(text.data(), n)});
  }
}

}  // namespace

bool aiffSignature(const uint8_t* head, size_t n) {
  if (n < kFormHeader || ByteReader::loadBe32(head) != bigEndianCode("FORM")) return false;
  uint32_t formType = ByteReader::loadBe32(head + 8);
  return formType == bigEndianCode("AIFF") || formType == bigEndianCode("AIFC");
}

bool parseAiff(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!aiffSignature(probe.data(), probe.size())) return false;
  ByteReader header(probe.data() + 4, probe.size() - 4);
  uint32_t formSize = header.be32();
  FormChunks f;
  f.aifc = header.be32() == bigEndianCode("AIFC");
  info.container = f.aifc ? "AIFF-C" : "AIFF";

  // A streamed file leaves the FORM size 0; a damaged one may give less than
  // its type. Either way the chunks run to the end of the file.
  f.sized = formSize >= kFormHeader - kChunkHeader;
  ChunkWalk walk(src, kAiffChunks, kFormHeader, f.sized ? kChunkHeader + uint64_t(formSize) : kToFileEnd);
  ChunkRef c;
  while (walk.next(c)) takeChunk(src, walk, c, f, info);
  info.truncated = walk.fileEndedEarly();
  noteChunkBound(walk, info);

  // ID3 frames were read first: they are the richer source.
  for (const Text& t : f.texts) addTag(info, t.key, t.value);
  if (!f.comm.found) return true;
  StreamInfo s = soundStream(f.comm, f.sound);
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
