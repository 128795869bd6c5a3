#!/usr/bin/env bash
# Makes the fixtures whose codecs are named by their four-character codes
# and WAVE format tags, as ffmpeg writes them into MOV (ProRes, QuickTime
# RLE, Ut Video, FFV1, Cinepak, DNxHR, H.263; MS and IMA ADPCM), AVI (HuffYUV, MPEG-4 Visual
# as XVID, Ut Video; GSM 6.10, G.726, G.722 and two ADPCMs) and Matroska's
# VFW, QuickTime and ACM modes (HuffYUV, Cinepak, GSM), and stores beside
# each one what ffprobe reports (<name>.ffprobe) for the conformance test.
# Usage: tests/media/make-codecnames-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

video() { echo -f lavfi -i "testsrc=size=${1:-32x24}:rate=5:duration=${2:-0.4}"; }
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=0.4"; }

make mov-prores-qtrle-utvideo-ffv1-cinepak.mov $(video) $(video) $(video) $(video) $(video) \
  -map 0 -map 1 -map 2 -map 3 -map 4 -c:v:0 prores_ks -profile:v:0 3 -c:v:1 qtrle -c:v:2 utvideo \
  -c:v:3 ffv1 -c:v:4 cinepak
make mov-dnxhr-lb.mov $(video 256x120 0.2) -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p
make mov-h263.mov $(video 128x96) -c:v h263
make avi-huffyuv-xvid-utvideo.avi $(video) $(video) $(video) -map 0 -map 1 -map 2 \
  -c:v:0 huffyuv -c:v:1 mpeg4 -tag:v:1 XVID -c:v:2 utvideo
make avi-gsm-g726-g722-adpcm.avi $(tone 8000) $(tone 8000) $(tone 16000) $(tone 8000) $(tone 8000) \
  -map 0 -map 1 -map 2 -map 3 -map 4 -c:a:0 libgsm_ms -c:a:1 g726 -c:a:2 g722 -c:a:3 adpcm_yamaha \
  -c:a:4 adpcm_ms -ac 1
# QuickTime names these by their WAVE tag after "ms".
make mov-ms-adpcm-ima-adpcm.mov $(tone 8000) $(tone 8000) -map 0 -map 1 -c:a:0 adpcm_ms -c:a:1 adpcm_ima_wav -ac 1
make mkv-vfw-huffyuv-qt-cinepak-acm-gsm.mkv $(video) $(video) $(tone 8000) -map 0 -map 1 -map 2 \
  -c:v:0 huffyuv -c:v:1 cinepak -c:a libgsm_ms -ac 1
