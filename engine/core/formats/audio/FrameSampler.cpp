#include "FrameSampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../../Rates.h"

namespace qrn {

namespace {

// Frames wanted at each sample point (one cache block holds several MP3 or
// AAC frames; DTS frames need more).
constexpr uint64_t kFramesPerPoint = 2;
// Most bytes read at one sample point (DTS frames reach 16 KiB).
constexpr uint64_t kMostPointBytes = 32 * 1024;
// Sampling stops at the first points when their bit rates differ by at most
// this fraction, later once the relative standard error of the mean bit
// rate is this small (a fifth of the 0.5 % the answers must hold).
constexpr double kTargetError = 0.002;
constexpr double kSteadySpread = 0.005;

struct Tally {
  uint64_t bytes = 0;
  uint64_t samples = 0;
};

// Walks the frames in data[pos, n) while each header is valid and of first's
// stream, adding them up. whole: only frames that lie whole in the data
// count, and a broken header is passed by resynchronising on the next
// confirmed frame (a stream read whole); otherwise every frame whose header
// is in the data counts (a sample: choosing frames by where they start
// favours neither small nor large ones) and a broken header ends the walk.
// Returns the offset where the walk stopped.
size_t walkFrames(const uint8_t* data, size_t n, size_t pos, const FrameFormat& format, const AudioFrame& first,
                  bool whole, Tally& tally) {
  while (pos < n && format.headerBytes <= n - pos) {
    AudioFrame f;
    if (format.read(data + pos, n - pos, f) && sameAudioStream(first, f)) {
      if (f.size > n - pos) {
        if (whole) break;
        tally.bytes += f.size;
        tally.samples += f.samples;
        return n;
      }
      tally.bytes += f.size;
      tally.samples += f.samples;
      pos += f.size;
      continue;
    }
    if (!whole) break;
    size_t next = findAudioFrame(data, n, pos + 1, format, f);
    if (next >= n || !sameAudioStream(first, f)) return n;
    pos = next;
  }
  return pos;
}

// Bit i of j reversed: 0, 1/2, 1/4, 3/4, 1/8, ... so that each doubling of
// the points lands halfway between the ones before.
double spread(size_t j) {
  double frac = 0, weight = 0.5;
  for (; j; j >>= 1, weight /= 2)
    if (j & 1) frac += weight;
  return frac;
}

FrameStreamDuration countFrames(MediaSource& src, uint64_t start, uint64_t end, const FrameFormat& format,
                                const AudioFrame& first) {
  FrameStreamDuration out;
  std::vector<uint8_t> bytes = src.read(start, static_cast<size_t>(end - start));
  Tally tally;
  size_t stop = walkFrames(bytes.data(), bytes.size(), 0, format, first, true, tally);
  if (tally.samples == 0) return out;
  // A last frame that starts but does not end within the range.
  AudioFrame last;
  if (bytes.size() == end - start && stop < bytes.size() && format.headerBytes <= bytes.size() - stop &&
      format.read(bytes.data() + stop, bytes.size() - stop, last) && sameAudioStream(first, last)) {
    out.cut = true;
    tally.samples += last.samples;
  }
  out.seconds = double(tally.samples) / first.sampleRate;
  // A read cut short by a cap: what it held stands for the whole range.
  if (bytes.size() < end - start && !bytes.empty()) out.seconds *= double(end - start) / double(bytes.size());
  out.bitRate = bitRateOf(tally.bytes, double(tally.samples) / first.sampleRate);
  return out;
}

// True when the rates seen pin the average down: at the first points, all
// within kSteadySpread of each other (a constant bit rate); later, a
// standard error of their mean within kTargetError of it.
bool settled(const std::vector<double>& rates, size_t points) {
  double mean = 0, low = rates[0], high = rates[0];
  for (double r : rates) {
    mean += r;
    low = std::min(low, r);
    high = std::max(high, r);
  }
  mean /= double(rates.size());
  if (points == kFirstSamplePoints) return high - low <= kSteadySpread * mean;
  double var = 0;
  for (double r : rates) var += (r - mean) * (r - mean);
  var /= double(rates.size() - 1);
  return std::sqrt(var / double(rates.size())) <= kTargetError * mean;
}

}  // namespace

FrameStreamDuration measureFrameStream(MediaSource& src, uint64_t start, uint64_t end, const FrameFormat& format,
                                       const AudioFrame& first) {
  if (end <= start || first.sampleRate == 0) return {};
  uint64_t length = end - start;
  if (length <= kCountWholeBytes) return countFrames(src, start, end, format, first);

  uint64_t perPoint = std::min(kMostPointBytes, std::max<uint64_t>(kCacheBlock, first.size * kFramesPerPoint));
  perPoint = (perPoint + kCacheBlock - 1) / kCacheBlock * kCacheBlock;
  std::vector<double> rates;  // bytes per second at each point
  Tally total;
  size_t points = 0;
  for (size_t goal = kFirstSamplePoints; points < goal; ++points) {
    // Half of the finest spacing keeps the first point off the very start.
    double frac = spread(points) + 0.5 / kMostSamplePoints;
    uint64_t at = start + static_cast<uint64_t>(frac * double(length));
    at -= at % kCacheBlock;
    at = std::max(at, start);
    std::vector<uint8_t> bytes = src.read(at, static_cast<size_t>(std::min(perPoint, end - at)));
    AudioFrame f;
    // The frame found must be followed by another inside the bytes read.
    size_t pos = findAudioFrame(bytes.data(), bytes.size(), 0, format, f, 1, false);
    Tally tally;
    if (pos < bytes.size() && sameAudioStream(first, f)) walkFrames(bytes.data(), bytes.size(), pos, format, first, false, tally);
    if (tally.samples) {
      rates.push_back(double(tally.bytes) * first.sampleRate / double(tally.samples));
      total.bytes += tally.bytes;
      total.samples += tally.samples;
    }
    if (points + 1 == goal && goal < kMostSamplePoints && rates.size() >= 2 && !settled(rates, goal)) goal *= 2;
  }
  FrameStreamDuration out;
  if (total.samples == 0 || total.bytes == 0) return out;
  double bytesPerSecond = double(total.bytes) * first.sampleRate / double(total.samples);
  out.seconds = double(length) / bytesPerSecond;
  out.bitRate = static_cast<uint64_t>(bytesPerSecond * 8);
  return out;
}

}  // namespace qrn
