#include "Content.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "Labels.h"

namespace qrn::mxf {

namespace {

// Figures beyond these are damage.
constexpr uint32_t kMaxDimension = 65535;
constexpr uint32_t kMaxChannels = 1024;
constexpr uint32_t kMaxBits = 64;
// Frame layouts whose heights count one field: separate fields, one field
// and segmented frames.
constexpr int kSeparateFields = 1;
constexpr int kSegmentedFrame = 4;
// Components looked at in each track's sequence.
constexpr size_t kMaxComponents = 16;

// The sets by instance UID, for the strong references between them.
class SetIndex {
 public:
  explicit SetIndex(const std::vector<MetadataSet>& sets) {
    byUid_.reserve(sets.size());
    for (const auto& s : sets) byUid_.push_back(&s);
    std::stable_sort(byUid_.begin(), byUid_.end(), [](const MetadataSet* a, const MetadataSet* b) {
      return std::memcmp(a->instance.bytes, b->instance.bytes, sizeof a->instance.bytes) < 0;
    });
  }
  // The first set with this UID; null for none or the all-zero UID.
  const MetadataSet* find(const Ul& uid) const {
    static const Ul kNone;
    if (uid == kNone) return nullptr;
    auto it = std::lower_bound(byUid_.begin(), byUid_.end(), uid, [](const MetadataSet* a, const Ul& u) {
      return std::memcmp(a->instance.bytes, u.bytes, sizeof u.bytes) < 0;
    });
    return it != byUid_.end() && (*it)->instance == uid ? *it : nullptr;
  }

 private:
  std::vector<const MetadataSet*> byUid_;
};

StreamKind descriptorKind(const MetadataSet& d) {
  switch (d.type) {
    case SetType::PictureDescriptor: return StreamKind::Video;
    case SetType::SoundDescriptor: return StreamKind::Audio;
    default: return StreamKind::Data;
  }
}

// Width and height from the display, sampled or stored rectangle, whichever
// is given first in that order.
void pictureSize(const MetadataSet& d, StreamInfo& s) {
  uint32_t w = d.displayWidth, h = d.displayHeight;
  if (!w || !h) w = d.sampledWidth, h = d.sampledHeight;
  if (!w || !h) w = d.storedWidth, h = d.storedHeight;
  if (d.frameLayout == kSeparateFields || d.frameLayout == kSegmentedFrame) h *= 2;
  if (w > kMaxDimension || h > kMaxDimension) return;
  s.width = w;
  s.height = h;
}

double seconds(int64_t editUnits, const Rational& rate) {
  if (editUnits < 0 || !rate.valid()) return -1;
  return double(editUnits) * rate.den / rate.num;
}

struct TrackPath {
  StreamKind kind = StreamKind::Data;
  bool kindKnown = false;
  double duration = -1;
  const MetadataSet* descriptor = nullptr;
};

// The descriptor of the file package a source clip points to; within a
// multiple descriptor, the one linked to the clip's track.
const MetadataSet* clipDescriptor(const std::vector<MetadataSet>& sets, const SetIndex& index,
                                  const MetadataSet& clip) {
  for (const auto& p : sets) {
    if (p.type != SetType::SourcePackage || !(p.packageUid == clip.sourcePackage)) continue;
    const MetadataSet* d = index.find(p.descriptor);
    if (!d || d->type != SetType::MultipleDescriptor) return d;
    for (const Ul& uid : d->subDescriptors) {
      const MetadataSet* sub = index.find(uid);
      if (sub && sub->linkedTrackId == clip.sourceTrackId) return sub;
    }
    // A single sub-descriptor needs no link.
    return d->subDescriptors.size() == 1 ? index.find(d->subDescriptors[0]) : nullptr;
  }
  return nullptr;
}

TrackPath followTrack(const std::vector<MetadataSet>& sets, const SetIndex& index, const MetadataSet& track) {
  TrackPath path;
  const MetadataSet* sequence = index.find(track.sequence);
  if (!sequence) return path;
  path.kind = dataDefinitionKind(sequence->dataDefinition, path.kindKnown);
  int64_t units = sequence->duration;
  for (size_t i = 0; i < sequence->components.size() && i < kMaxComponents; ++i) {
    const MetadataSet* c = index.find(sequence->components[i]);
    if (!c) continue;
    if (!path.kindKnown) path.kind = dataDefinitionKind(c->dataDefinition, path.kindKnown);
    if (units < 0) units = c->duration;
    if (c->type == SetType::SourceClip && !path.descriptor) path.descriptor = clipDescriptor(sets, index, *c);
  }
  // A data definition we do not know: the descriptor tells.
  if (!path.kindKnown && path.descriptor) path.kind = descriptorKind(*path.descriptor);
  path.duration = seconds(units, track.editRate);
  return path;
}

}  // namespace

StreamInfo descriptorStream(const MetadataSet& d, StreamKind kind) {
  StreamInfo s;
  s.kind = kind;
  std::string codec;
  if (kind == StreamKind::Video) {
    if (d.haveCoding) codec = pictureCodingName(d.coding);
    pictureSize(d, s);
    s.frameRate = d.sampleRate.value();
    if (d.aspectRatio.valid()) {
      uint32_t num = static_cast<uint32_t>(d.aspectRatio.num), den = static_cast<uint32_t>(d.aspectRatio.den);
      uint32_t g = std::gcd(num, den);
      s.darNum = num / g;
      s.darDen = den / g;
    }
  } else if (kind == StreamKind::Audio) {
    if (d.haveCoding) codec = soundCodingName(d.coding);
    const Rational& rate = d.audioSamplingRate.valid() ? d.audioSamplingRate : d.sampleRate;
    if (rate.valid()) s.sampleRate = static_cast<uint32_t>(std::lround(rate.value()));
    if (d.channels <= kMaxChannels) s.channels = d.channels;
    if (d.quantizationBits <= kMaxBits) s.bitDepth = d.quantizationBits;
  }
  if (codec.empty()) codec = containerCodecName(d.essenceContainer, kind);
  // Wave and AES3 descriptors describe PCM unless a compression says otherwise.
  if (codec.empty() && kind == StreamKind::Audio && !d.haveCoding) codec = "PCM";
  if (codec.empty() && d.haveCoding) codec = "UL " + labelText(d.coding);
  s.codec = codec;
  if (s.codec != "PCM") s.bitDepth = 0;
  return s;
}

Content describeContent(const std::vector<MetadataSet>& sets) {
  Content out;
  SetIndex index(sets);
  std::vector<const MetadataSet*> used;
  const MetadataSet* material = nullptr;
  for (const auto& s : sets)
    if (s.type == SetType::MaterialPackage) {
      material = &s;
      break;
    }
  if (material) {
    out.tracksLeftOut = material->tracks.size() > kMaxContentTracks;
    for (size_t i = 0; i < material->tracks.size() && i < kMaxContentTracks; ++i) {
      const MetadataSet* track = index.find(material->tracks[i]);
      if (!track || track->type != SetType::Track) continue;
      TrackPath path = followTrack(sets, index, *track);
      if (path.kind == StreamKind::Data) continue;
      // A clip that leads nowhere: the first unused descriptor of its kind.
      if (!path.descriptor || descriptorKind(*path.descriptor) != path.kind) {
        path.descriptor = nullptr;
        for (const auto& d : sets)
          if (descriptorKind(d) == path.kind && std::find(used.begin(), used.end(), &d) == used.end()) {
            path.descriptor = &d;
            break;
          }
      }
      StreamInfo s;
      s.kind = path.kind;
      if (path.descriptor) {
        s = descriptorStream(*path.descriptor, path.kind);
        used.push_back(path.descriptor);
      }
      s.duration = path.duration;
      // A track of unknown length: the essence's own length, where given.
      if (s.duration < 0 && path.descriptor)
        s.duration = seconds(path.descriptor->containerDuration, path.descriptor->sampleRate);
      s.id = track->trackId;
      out.streams.push_back(s);
      out.duration = std::max(out.duration, s.duration);
    }
  }
  if (!out.streams.empty()) return out;
  // No usable material package: the descriptors themselves, in file order.
  for (const auto& d : sets) {
    StreamKind kind = descriptorKind(d);
    if (kind == StreamKind::Data) continue;
    StreamInfo s = descriptorStream(d, kind);
    s.duration = seconds(d.containerDuration, d.sampleRate);
    out.duration = std::max(out.duration, s.duration);
    out.streams.push_back(s);
  }
  return out;
}

}  // namespace qrn::mxf
