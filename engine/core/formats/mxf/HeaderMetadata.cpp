#include "HeaderMetadata.h"

#include "Partition.h"

namespace qrn::mxf {

namespace {

// Sets kept and triplets looked at in one header metadata region.
constexpr size_t kMaxSets = 4096;
constexpr size_t kMaxTriplets = 8192;
// Longest set read; the sets we keep are a few hundred bytes.
constexpr uint64_t kMaxSetBytes = 64 * 1024;
// References kept of one array.
constexpr uint32_t kMaxReferences = 256;

// Static local tags (SMPTE 377).
enum Tag : uint16_t {
  kInstanceUid = 0x3C0A,
  kPackageUid = 0x4401, kTracks = 0x4403, kDescriptor = 0x4701,
  kTrackId = 0x4801, kEditRate = 0x4B01, kSequence = 0x4803,
  kDataDefinition = 0x0201, kDuration = 0x0202, kStructuralComponents = 0x1001,
  kSourcePackageId = 0x1101, kSourceTrackId = 0x1102,
  kSubDescriptors = 0x3F01, kLinkedTrackId = 0x3006, kSampleRate = 0x3001, kContainerDuration = 0x3002,
  kEssenceContainer = 0x3004,
  kPictureCoding = 0x3201, kStoredHeight = 0x3202, kStoredWidth = 0x3203, kSampledHeight = 0x3204,
  kSampledWidth = 0x3205, kDisplayHeight = 0x3208, kDisplayWidth = 0x3209, kFrameLayout = 0x320C,
  kAspectRatio = 0x320E,
  kQuantizationBits = 0x3D01, kAudioSamplingRate = 0x3D03, kSoundCompression = 0x3D06, kChannelCount = 0x3D07,
};

Rational rational(ByteReader& r) {
  Rational q;
  q.num = static_cast<int32_t>(r.be32());
  q.den = static_cast<int32_t>(r.be32());
  return q;
}

// A batch of strong references: count, item size (16) and the items.
std::vector<Ul> references(ByteReader r) {
  std::vector<Ul> out;
  uint32_t count = r.be32(), size = r.be32();
  if (r.failed() || size != 16) return out;
  for (uint32_t i = 0; i < count && i < kMaxReferences && r.has(16); ++i) out.push_back(readUl(r));
  return out;
}

}  // namespace

SetType setTypeOf(const Ul& key) {
  if (!isLocalSet(key)) return SetType::Other;
  switch (key.bytes[14] << 8 | key.bytes[15]) {
    case 0x3600: return SetType::MaterialPackage;
    case 0x3700: return SetType::SourcePackage;
    case 0x3B00: case 0x3900: case 0x3A00: return SetType::Track;  // timeline, event, static
    case 0x0F00: return SetType::Sequence;
    case 0x1100: return SetType::SourceClip;
    case 0x4400: return SetType::MultipleDescriptor;
    // Generic, CDCI and RGBA picture descriptors and the MPEG video descriptor.
    case 0x2700: case 0x2800: case 0x2900: case 0x5100: return SetType::PictureDescriptor;
    // Generic sound, AES3 and broadcast wave descriptors.
    case 0x4200: case 0x4700: case 0x4800: return SetType::SoundDescriptor;
    case 0x4300: return SetType::DataDescriptor;
    default: return SetType::Other;
  }
}

bool decodeSet(const Ul& key, ByteReader r, MetadataSet& out) {
  out.type = setTypeOf(key);
  if (out.type == SetType::Other) return false;
  while (r.has(4)) {
    uint16_t tag = r.be16();
    uint16_t length = r.be16();
    if (!r.has(length)) break;
    ByteReader v = r.sub(length);
    switch (tag) {
      case kInstanceUid: out.instance = readUl(v); break;
      case kPackageUid: v.read(out.packageUid.bytes, sizeof out.packageUid.bytes); break;
      case kTracks: out.tracks = references(v); break;
      case kDescriptor: out.descriptor = readUl(v); break;
      case kTrackId: out.trackId = v.be32(); break;
      case kEditRate: out.editRate = rational(v); break;
      case kSequence: out.sequence = readUl(v); break;
      case kDataDefinition: out.dataDefinition = readUl(v); break;
      case kDuration: if (v.has(8)) out.duration = static_cast<int64_t>(v.be64()); break;
      case kStructuralComponents: out.components = references(v); break;
      case kSourcePackageId: v.read(out.sourcePackage.bytes, sizeof out.sourcePackage.bytes); break;
      case kSourceTrackId: out.sourceTrackId = v.be32(); break;
      case kSubDescriptors: out.subDescriptors = references(v); break;
      case kLinkedTrackId: out.linkedTrackId = v.be32(); break;
      case kSampleRate: out.sampleRate = rational(v); break;
      case kContainerDuration: if (v.has(8)) out.containerDuration = static_cast<int64_t>(v.be64()); break;
      case kEssenceContainer: out.essenceContainer = readUl(v); break;
      case kPictureCoding: case kSoundCompression:
        out.coding = readUl(v);
        out.haveCoding = !v.failed();
        break;
      case kStoredHeight: out.storedHeight = v.be32(); break;
      case kStoredWidth: out.storedWidth = v.be32(); break;
      case kSampledHeight: out.sampledHeight = v.be32(); break;
      case kSampledWidth: out.sampledWidth = v.be32(); break;
      case kDisplayHeight: out.displayHeight = v.be32(); break;
      case kDisplayWidth: out.displayWidth = v.be32(); break;
      case kFrameLayout: if (v.has(1)) out.frameLayout = v.u8(); break;
      case kAspectRatio: out.aspectRatio = rational(v); break;
      case kQuantizationBits: out.quantizationBits = v.be32(); break;
      case kAudioSamplingRate: out.audioSamplingRate = rational(v); break;
      case kChannelCount: out.channels = v.be32(); break;
      default: break;
    }
  }
  return true;
}

std::vector<MetadataSet> readHeaderMetadata(MediaSource& src, uint64_t from, uint64_t end, bool& cut) {
  std::vector<MetadataSet> sets;
  KlvHeader k;
  uint64_t at = from;
  for (size_t n = 0; n < kMaxTriplets && sets.size() < kMaxSets && readKlvHeader(src, at, end, k); ++n) {
    // A triplet that claims more than the file holds ends the walk.
    if (k.length > src.size() - k.valueAt) {
      cut = true;
      break;
    }
    if (setTypeOf(k.key) != SetType::Other && k.length <= kMaxSetBytes) {
      std::vector<uint8_t> value = src.read(k.valueAt, static_cast<size_t>(k.length));
      MetadataSet set;
      if (decodeSet(k.key, ByteReader(value.data(), value.size()), set)) sets.push_back(std::move(set));
    }
    at = k.valueAt + k.length;
  }
  return sets;
}

}  // namespace qrn::mxf
