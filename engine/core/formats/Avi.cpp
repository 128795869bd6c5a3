// AVI: the main header (avih) and, per stream list, strh and strf (video
// BITMAPINFOHEADER or audio WAVEFORMATEX); OpenDML's dmlh frame count and
// vprp aspect ratio where present.
#include <cstring>
#include <numeric>

#include "Formats.h"
#include "Riff.h"

namespace qrn {

namespace {

// Streams beyond this are not listed (the header list is in the head window).
constexpr size_t kMaxStreams = 32;

struct StreamHeader {
  uint32_t type = 0;
  uint32_t handler = 0;
  uint32_t scale = 0, rate = 0, length = 0, sampleSize = 0;
};

struct FourCcName {
  const char* codes;  // space-separated four-character codes
  const char* name;
};

constexpr FourCcName kVideoCodecs[] = {
    {"FMP4 XVID xvid DIVX divx DX50 dx50 MP4V mp4v", "MPEG-4 Visual"},
    {"H264 h264 X264 x264 AVC1 avc1", "H.264"},
    {"HEVC hevc H265 h265 HVC1 hvc1", "HEVC"},
    {"MJPG mjpg", "MJPEG"},
    {"mpg1 MPG1 PIM1", "MPEG-1 Video"},
    {"mpg2 MPG2 MPEG", "MPEG-2 Video"},
    {"DIV3 div3 MP43 mp43", "MS MPEG-4 v3"},
    {"WMV1 WMV2 WMV3 wmv3", "WMV"},
    {"HFYU", "HuffYUV"},
    {"FFV1", "FFV1"},
};

std::string videoCodecName(uint32_t compression) {
  // BI_RGB: uncompressed.
  if (compression == 0) return "Uncompressed RGB";
  std::string code = fourCcText(compression);
  for (const auto& entry : kVideoCodecs) {
    std::string codes = entry.codes;
    for (size_t at = 0; (at = codes.find(code, at)) != std::string::npos; ++at)
      if (at % 5 == 0) return entry.name;
  }
  return code;
}

StreamInfo readStreamList(ByteReader list, uint32_t& vprpDarNum, uint32_t& vprpDarDen) {
  StreamHeader h;
  StreamInfo s;
  RiffChunk c;
  ByteReader format;
  bool haveFormat = false;
  while (nextRiffChunk(list, c)) {
    if (c.id == fourCc("strh")) {
      ByteReader b = c.body;
      h.type = b.le32();
      h.handler = b.le32();
      b.skip(12);  // flags, priority, language, initial frames
      h.scale = b.le32();
      h.rate = b.le32();
      b.skip(4);  // start
      h.length = b.le32();
      b.skip(8);  // suggested buffer, quality
      h.sampleSize = b.le32();
    } else if (c.id == fourCc("strf")) {
      format = c.body;
      haveFormat = true;
    } else if (c.id == fourCc("vprp")) {
      ByteReader b = c.body;
      b.skip(20);  // format token, standard, refresh rate, totals
      uint32_t aspect = b.le32();
      if (!b.failed() && (aspect >> 16) && (aspect & 0xFFFF)) {
        vprpDarNum = aspect >> 16;
        vprpDarDen = aspect & 0xFFFF;
      }
    }
  }
  if (h.type == fourCc("vids")) {
    s.kind = StreamKind::Video;
    uint32_t compression = h.handler;
    if (haveFormat && format.has(20)) {
      format.skip(4);  // biSize
      s.width = format.le32();
      int32_t height = static_cast<int32_t>(format.le32());
      // A negative height marks a top-down bitmap.
      s.height = static_cast<uint32_t>(height < 0 ? -int64_t(height) : height);
      format.skip(4);  // planes, bit count
      compression = format.le32();
    }
    s.codec = videoCodecName(compression);
    if (h.scale && h.rate) {
      s.frameRate = double(h.rate) / h.scale;
      s.duration = double(h.length) * h.scale / h.rate;
    }
  } else if (h.type == fourCc("auds")) {
    WaveFormat wf;
    if (haveFormat && readWaveFormat(format, wf)) s = waveFormatStream(wf);
    s.kind = StreamKind::Audio;
    if (h.scale && h.rate) {
      // For audio, length counts blocks of sampleSize bytes or frames.
      s.duration = double(h.length) * h.scale / h.rate;
    }
  } else if (h.type == fourCc("txts")) {
    s.kind = StreamKind::Subtitle;
  }
  return s;
}

}  // namespace

bool parseAvi(MediaSource& src, uint32_t, MediaInfo& info) {
  const auto& probe = src.head(kProbeWindow);
  if (probe.size() < 12 || std::memcmp(probe.data(), "RIFF", 4) != 0 || std::memcmp(probe.data() + 8, "AVI ", 4) != 0)
    return false;
  const auto& head = src.head();
  ByteReader r(head.data(), head.size());
  if (r.le32() != fourCc("RIFF")) return false;
  r.skip(4);
  if (r.le32() != fourCc("AVI ") || r.failed()) return false;
  info.container = "AVI";
  RiffChunk c;
  bool haveHeader = false;
  uint32_t usPerFrame = 0, totalFrames = 0;
  while (nextRiffChunk(r, c)) {
    if (c.id != fourCc("LIST")) continue;
    ByteReader list = c.body;
    uint32_t listType = list.le32();
    if (listType == fourCc("movi")) break;
    if (listType != fourCc("hdrl")) continue;
    haveHeader = true;
    RiffChunk h;
    while (nextRiffChunk(list, h)) {
      if (h.id == fourCc("avih")) {
        usPerFrame = h.body.le32();
        h.body.skip(12);  // max bytes per second, padding, flags
        totalFrames = h.body.le32();
      } else if (h.id == fourCc("LIST")) {
        ByteReader sub = h.body;
        uint32_t subType = sub.le32();
        if (subType == fourCc("strl") && info.streams.size() < kMaxStreams) {
          uint32_t darNum = 0, darDen = 0;
          StreamInfo s = readStreamList(sub, darNum, darDen);
          if (s.kind == StreamKind::Video && s.width && s.height) {
            if (!darNum) {
              darNum = s.width;
              darDen = s.height;
            }
            uint32_t g = std::gcd(darNum, darDen);
            s.darNum = darNum / g;
            s.darDen = darDen / g;
          }
          info.streams.push_back(s);
        } else if (subType == fourCc("odml")) {
          RiffChunk d;
          // dmlh holds the frame count of the whole file beyond the first RIFF.
          while (nextRiffChunk(sub, d))
            if (d.id == fourCc("dmlh") && d.body.has(4)) totalFrames = d.body.le32();
        }
      }
    }
    if (c.cut) info.truncated = true;
  }
  if (!haveHeader) {
    info.truncated = true;
    return true;
  }
  double longest = -1;
  for (const auto& s : info.streams)
    if (s.duration > longest) longest = s.duration;
  if (longest < 0 && usPerFrame && totalFrames) longest = double(totalFrames) * usPerFrame / 1e6;
  info.duration = longest;
  return true;
}

}  // namespace qrn
