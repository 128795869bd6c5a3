#!/usr/bin/env bash
# Makes the small ASF (WMV, WMA), FLV and MXF fixtures with Debian's ffmpeg,
# and stores beside each one what ffprobe reports (<name>.ffprobe) for the
# conformance test. Damaged copies (truncated-*, garbage-*) check only that
# analysis survives them.
# Usage: tests/media/make-asfflvmxf-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh
video() { echo -f lavfi -i "testsrc=size=160x120:rate=25:duration=${1:-1}"; }
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-1}"; }
# Tags with a Japanese value and Latin-1 accented ones.
tags=(-metadata title="日本語のタイトル" -metadata artist="Café Tone" -metadata album="Fixtures"
      -metadata album_artist="Various Artists" -metadata genre="Électronique" -metadata composer="Zoë"
      -metadata date=2026 -metadata track=3 -metadata comment="A comment")


# ASF. The WMA encoder's priming would shift the video by one audio frame,
# and ffprobe adds that start to the file's play duration; delaying the tone
# by the same amount makes both streams start at zero.
priming=$(awk 'BEGIN { printf "%.7f", 1024 / 22050 }')
make asf-wmv2-wmav2-tags.wmv $(video) -itsoffset "$priming" $(tone 22050) \
  -c:v wmv2 -q:v 10 -c:a wmav2 -b:a 32k -ac 1 "${tags[@]}" \
  -metadata:s:v:0 language=eng -metadata:s:a:0 language=jpn
make asf-wmav2-tags.wma $(tone 22050) -c:a wmav2 -b:a 32k -ac 1 "${tags[@]}"
make asf-wmv1-wmav1.wmv $(video 0.5) -itsoffset "$priming" $(tone 22050 0.5) \
  -c:v wmv1 -q:v 16 -c:a wmav1 -b:a 32k -ac 1
# A language whose two-letter code ("bo", Tibetan) few tables know.
make asf-wmav2-language-bo.wma $(tone 22050 0.3) -c:a wmav2 -b:a 32k -ac 1 -metadata:s:a:0 language=tib

# FLV: Sorenson Spark with MP3 and with Nellymoser, H.264 with AAC, and H.264
# with AAC without onMetaData (the length then comes from the last tag).
make flv-flv1-mp3-tags.flv $(video) $(tone 22050) -c:v flv1 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1 \
  "${tags[@]}"
make flv-flv1-nellymoser.flv $(video) $(tone 22050) -c:v flv1 -q:v 10 -c:a nellymoser -ac 1
make flv-h264-aac.flv $(video) $(tone 44100) -c:v libx264 -preset ultrafast -c:a aac -b:a 32k -ac 2
make flv-h264-aac-no-metadata.flv $(video) $(tone 44100) -c:v libx264 -preset ultrafast -c:a aac -b:a 32k \
  -ac 2 -flvflags no_metadata

# MXF: OP1a MPEG-2 video with PCM, OP-Atom PCM, H.264 (intra), and OP1a
# written to a pipe, whose header partition stays open and incomplete (no
# durations).
make mxf-mpeg2-pcm.mxf $(video 0.4) $(tone 48000 0.4) -c:v mpeg2video -q:v 10 -c:a pcm_s16le -ac 1
make mxf-opatom-pcm.mxf $(tone 48000 0.2) -c:a pcm_s16le -ac 1 -f mxf_opatom
make mxf-h264-intra.mxf $(video 0.08) -c:v libx264 -preset ultrafast -x264-params keyint=1 \
  -profile:v high10 -pix_fmt yuv420p10le
ffmpeg -v error -y $(video 0.4) $(tone 48000 0.4) -c:v mpeg2video -q:v 10 -c:a pcm_s16le -ac 1 \
  "${exact[@]}" -f mxf - > mxf-open-header-piped.mxf
probe mxf-open-header-piped.mxf
# A run-in of 10 KB before the header partition (as a self-extractor leaves),
# past the first 4 KiB; the format allows up to 64 KiB.
{ head -c 10240 /dev/zero | tr '\0' 'R'; cat mxf-mpeg2-pcm.mxf; } > mxf-run-in-10k.mxf
probe mxf-run-in-10k.mxf

# Damaged copies.
cut asf-wmv2-wmav2-tags.wmv truncated-asf-in-header.wmv 700
cut flv-h264-aac.flv truncated-flv-in-metadata.flv 200
cut mxf-mpeg2-pcm.mxf truncated-mxf-in-metadata.mxf 4000
fill asf-wmav2-tags.wma garbage-asf-header-objects-ff.wma 100 300
fill flv-flv1-mp3-tags.flv garbage-flv-first-tags-ff.flv 300 200
fill mxf-mpeg2-pcm.mxf garbage-mxf-primer-ff.mxf 520 400
