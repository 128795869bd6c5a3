// Sun AU (.au, .snd): a fixed big-endian header (data offset, data size,
// encoding, sample rate, channels), then an annotation up to the data. The
// annotation's "key=value" lines, as ffmpeg writes them, become tags; free
// text there becomes a comment.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../ByteReader.h"
#include "../../Rates.h"
#include "../../Tags.h"
#include "../tags/TextDecoding.h"
#include "../common/BigEndianCode.h"
#include "../Formats.h"

namespace qrn {

namespace {

constexpr uint32_t kMagic = bigEndianCode(".snd");
constexpr size_t kHeaderSize = 24;
// The data size of a file written to a stream: the data runs to the end.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
// Most bytes read of the annotation.
constexpr size_t kMaxAnnotation = 4096;

struct Encoding {
  uint32_t id;
  const char* codec;
  uint32_t bitDepth;  // shown bits per sample; 0 = none
  uint32_t bits;      // coded bits per sample (for sizes and rates)
};

constexpr Encoding kEncodings[] = {
    {1, "mu-law", 0, 8},       {2, "PCM", 8, 8},          {3, "PCM", 16, 16},
    {4, "PCM", 24, 24},        {5, "PCM", 32, 32},        {6, "PCM float", 32, 32},
    {7, "PCM float", 64, 64},  {23, "G.726 ADPCM", 0, 4}, {24, "G.722", 0, 4},
    {25, "G.726 ADPCM", 0, 3}, {26, "G.726 ADPCM", 0, 5}, {27, "A-law", 0, 8},
};

const Encoding* findEncoding(uint32_t id) {
  for (const Encoding& e : kEncodings)
    if (e.id == id) return &e;
  return nullptr;
}

void addLine(MediaInfo& info, const uint8_t* line, size_t n) {
  const uint8_t* eq = static_cast<const uint8_t*>(std::memchr(line, '=', n));
  size_t keyLength = eq ? static_cast<size_t>(eq - line) : 0;
  // Keys become report labels: only well-formed text is taken.
  if (keyLength == 0 || !isValidUtf8(line, keyLength)) {
    addTag(info, kTagComment, utf8OrLatin1(line, n));
    return;
  }
  std::string key(reinterpret_cast<const char*>(line), keyLength);
  addTag(info, key, utf8OrLatin1(eq + 1, n - keyLength - 1));
}

// The annotation's lines (a zero ends it); whole is false when it goes on
// past n, and a line cut there is left out.
void readAnnotation(const std::vector<uint8_t>& text, bool whole, MediaInfo& info) {
  size_t n = text.size();
  if (const void* nul = n ? std::memchr(text.data(), 0, n) : nullptr) {
    n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - text.data());
    whole = true;
  }
  size_t start = 0;
  while (start < n) {
    const void* found = std::memchr(text.data() + start, '\n', n - start);
    size_t end = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - text.data()) : n;
    if (!found && !whole) break;
    if (end > start) addLine(info, text.data() + start, end - start);
    start = end + 1;
  }
}

}  // namespace

bool auSignature(const uint8_t* head, size_t n) { return n >= 4 && ByteReader::loadBe32(head) == kMagic; }

bool parseAu(MediaSource& src, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (!auSignature(probe.data(), probe.size())) return false;
  ByteReader r(probe.data() + 4, probe.size() - 4);
  uint32_t dataOffset = r.be32();
  uint32_t dataSize = r.be32();
  uint32_t encoding = r.be32();
  uint32_t sampleRate = r.be32();
  uint32_t channels = r.be32();
  info.container = "AU";
  const uint64_t fileSize = src.size();
  // The header itself cut, or an offset inside it: nothing to rely on.
  if (r.failed()) {
    info.truncated = true;
    return true;
  }
  if (dataOffset < kHeaderSize) return true;

  size_t annotation = static_cast<size_t>(std::min<uint64_t>(dataOffset - kHeaderSize, kMaxAnnotation));
  auto text = annotation ? src.read(kHeaderSize, annotation) : std::vector<uint8_t>();
  readAnnotation(text, dataOffset - kHeaderSize <= kMaxAnnotation && text.size() == annotation, info);

  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.sampleRate = sampleRate;
  s.channels = channels;
  const Encoding* e = findEncoding(encoding);
  s.codec = e ? e->codec : "AU encoding " + std::to_string(encoding);
  if (e) s.bitDepth = e->bitDepth;

  uint64_t bytes = 0;
  if (dataOffset > fileSize) {
    info.truncated = true;
  } else {
    uint64_t present = fileSize - dataOffset;
    bytes = dataSize == kUnknownSize ? present : dataSize;
    if (bytes > present) {
      bytes = present;
      info.truncated = true;
    }
  }
  if (e && sampleRate && channels) {
    // Bits, not bytes: the ADPCM encodings code 3 to 5 bits per sample.
    double bitsPerSecond = double(e->bits) * channels * sampleRate;
    if (bytes) s.duration = double(bytes) * 8 / bitsPerSecond;
    s.bitRate = bitRateOf(bytes, s.duration);
  }
  info.duration = s.duration;
  info.streams.push_back(s);
  return true;
}

}  // namespace qrn
