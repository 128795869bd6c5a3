#include "VideoCodes.h"

namespace qrn {

namespace {

struct CodeEntry {
  const char* codes;  // four-character codes, each followed by a '|'
  const char* codec;
  const char* profile;
};

// Writers spell some codes in either case; a code ending in a blank keeps it
// ("rle ").
constexpr CodeEntry kCodes[] = {
    {"FMP4|fmp4|XVID|xvid|DIVX|divx|DX50|dx50|MP4V|mp4v|M4S2|MP4S|", "MPEG-4 Visual", ""},
    {"H264|h264|X264|x264|AVC1|avc1|avc3|", "H.264", ""},
    {"HEVC|hevc|H265|h265|HVC1|hvc1|hev1|", "HEVC", ""},
    {"MJPG|mjpg|jpeg|mjpa|AVRn|", "MJPEG", ""},
    {"mpg1|MPG1|PIM1|", "MPEG-1 Video", ""},
    {"mpg2|MPG2|MPEG|", "MPEG-2 Video", ""},
    {"DIV3|div3|MP43|mp43|", "MS MPEG-4 v3", ""},
    {"MP42|mp42|DIV2|", "MS MPEG-4 v2", ""},
    {"MPG4|mpg4|", "MS MPEG-4 v1", ""},
    {"WMV1|WMV2|WMV3|wmv3|", "WMV", ""},
    {"vp08|VP80|", "VP8", ""},
    {"vp09|VP90|", "VP9", ""},
    {"av01|AV01|", "AV1", ""},
    {"HFYU|FFVH|", "HuffYUV", ""},
    {"FFV1|", "FFV1", ""},
    {"cvid|CVID|", "Cinepak", ""},
    {"s263|h263|H263|", "H.263", ""},
    {"rle |", "QuickTime RLE", ""},
    // DV by its rate and line count: 25 Mb/s (NTSC, PAL), 50 Mb/s, DVCPRO HD.
    {"dvsd|DVSD|dvc |dvcp|dv25|dvpp|dvsl|CDVC|cdvc|", "DV", ""},
    {"dv50|dv5n|dv5p|", "DV", "DVCPRO50"},
    {"dvh1|dvhd|dvh2|dvh3|dvh5|dvh6|dvhp|dvhq|", "DV", "DVCPRO HD"},
    {"apco|", "ProRes", "Proxy"},
    {"apcs|", "ProRes", "LT"},
    {"apcn|", "ProRes", "422"},
    {"apch|", "ProRes", "HQ"},
    {"ap4h|", "ProRes", "4444"},
    {"ap4x|", "ProRes", "4444 XQ"},
    // Avid's DNxHD and DNxHR, standardised as VC-3.
    {"AVdn|", "VC-3", "DNxHD"},
    {"AVdh|", "VC-3", "DNxHR"},
    {"ULRG|ULRA|UQRG|UQRA|UMRG|UMRA|", "Ut Video", "RGB"},
    {"ULY0|ULH0|UQY0|", "Ut Video", "4:2:0"},
    {"ULY2|ULH2|UQY2|UMY2|UMH2|", "Ut Video", "4:2:2"},
    {"ULY4|ULH4|UMY4|UMH4|", "Ut Video", "4:4:4"},
};

constexpr size_t kCodeLength = 4;

}  // namespace

VideoCodeName videoCodeName(std::string_view code) {
  if (code.size() != kCodeLength) return {nullptr, ""};
  for (const CodeEntry& e : kCodes) {
    std::string_view codes = e.codes;
    for (size_t at = 0; at + kCodeLength < codes.size(); at += kCodeLength + 1)
      if (codes.substr(at, kCodeLength) == code) return {e.codec, e.profile};
  }
  return {nullptr, ""};
}

}  // namespace qrn
