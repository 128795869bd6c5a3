#include "Description.h"

#include <cstring>
#include <iterator>

#include "../codec/AacConfig.h"
#include "../common/BigEndianCode.h"
#include "../common/SampleRate.h"

namespace qrn {

namespace {

// lpcm flag bit: samples are floating point.
constexpr uint32_t kLpcmFloat = 1;
// ALAC's flags give the bit depth of its source: 1 = 16, 2 = 20, 3 = 24, 4 = 32.
constexpr uint32_t kAlacSourceBits[] = {0, 16, 20, 24, 32};

struct Format {
  uint32_t id;
  const char* codec;
};

constexpr Format kFormats[] = {
    {bigEndianCode("alac"), "ALAC"},      {bigEndianCode("ima4"), "IMA ADPCM"},
    {bigEndianCode("ulaw"), "mu-law"},    {bigEndianCode("alaw"), "A-law"},
    {bigEndianCode("MAC3"), "MACE 3:1"},  {bigEndianCode("MAC6"), "MACE 6:1"},
    {bigEndianCode(".mp1"), "MP1"},       {bigEndianCode(".mp2"), "MP2"},
    {bigEndianCode(".mp3"), "MP3"},       {bigEndianCode("ac-3"), "AC-3"},
    {bigEndianCode("ec-3"), "E-AC-3"},    {bigEndianCode("opus"), "Opus"},
    {bigEndianCode("flac"), "FLAC"},      {bigEndianCode("aach"), "HE-AAC"},
    {bigEndianCode("aacp"), "HE-AACv2"},  {bigEndianCode("aacl"), "AAC LD"},
    {bigEndianCode("aace"), "AAC ELD"},   {bigEndianCode("samr"), "AMR"},
    {bigEndianCode("sawb"), "AMR-WB"},    {bigEndianCode("ilbc"), "iLBC"},
    {bigEndianCode("agsm"), "GSM"},       {bigEndianCode("QDM2"), "QDesign Music 2"},
    {bigEndianCode("QDMC"), "QDesign Music"}, {bigEndianCode("Qclp"), "QCELP"},
};

}  // namespace

bool readCafDescription(ByteReader r, CafDescription& out) {
  if (!r.has(kCafDescriptionSize)) return false;
  uint64_t bits = r.be64();
  std::memcpy(&out.sampleRate, &bits, sizeof bits);
  out.formatId = r.be32();
  out.formatFlags = r.be32();
  out.bytesPerPacket = r.be32();
  out.framesPerPacket = r.be32();
  out.channels = r.be32();
  out.bitsPerChannel = r.be32();
  return true;
}

StreamInfo cafStream(const CafDescription& d) {
  StreamInfo s;
  s.kind = StreamKind::Audio;
  s.sampleRate = wholeHertz(d.sampleRate);
  s.channels = d.channels;
  if (d.formatId == bigEndianCode("lpcm")) {
    s.codec = d.formatFlags & kLpcmFloat ? "PCM float" : "PCM";
    s.bitDepth = d.bitsPerChannel;
    return s;
  }
  // AAC's flags hold its MPEG-4 audio object type.
  if (d.formatId == bigEndianCode("aac ")) {
    s.codec = aacObjectName(d.formatFlags);
    return s;
  }
  if (d.formatId == bigEndianCode("alac") && d.formatFlags < std::size(kAlacSourceBits))
    s.bitDepth = kAlacSourceBits[d.formatFlags];
  for (const Format& f : kFormats)
    if (f.id == d.formatId) s.codec = f.codec;
  if (s.codec.empty()) s.codec = bigEndianCodeText(d.formatId);
  return s;
}

}  // namespace qrn
