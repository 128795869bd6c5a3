#!/usr/bin/env bash
# Large ASF, FLV and MXF fixtures, built at test time into OUT (see
# ../make-large-media.sh), each with its <name>.ffprobe:
#  - FLV of four minutes whose onMetaData has no duration, and the same
#    without onMetaData: the length comes from the last tag, found from the
#    end of the file;
#  - WMV of four minutes: the header, then a long data object;
#  - MXF of half a minute with its metadata in a closed header partition,
#    and the same written to a pipe (an open header without durations).
# Usage: tests/media/large/asfflvmxf.sh OUT
set -euo pipefail
out=${1:?usage: asfflvmxf.sh OUT}
mkdir -p "$out"

exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact -map_metadata -1)
long=240
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }

ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=$long" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=$long" \
  -c:v flv1 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1 "${exact[@]}" -flvflags no_duration_filesize \
  "$out/flv-long-no-duration.flv"
probe "$out/flv-long-no-duration.flv"
ffmpeg -v error -y -i "$out/flv-long-no-duration.flv" -c copy "${exact[@]}" -flvflags no_metadata \
  "$out/flv-long-no-metadata.flv"
probe "$out/flv-long-no-metadata.flv"

# The tone starts one WMA frame late so that both streams start at zero (see
# make-asfflvmxf-fixtures.sh).
priming=$(awk 'BEGIN { printf "%.7f", 1024 / 22050 }')
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=$long" -itsoffset "$priming" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=$long" \
  -c:v wmv2 -q:v 10 -c:a wmav2 -b:a 32k -ac 1 "${exact[@]}" "$out/asf-long-wmv2-wmav2.wmv"
probe "$out/asf-long-wmv2-wmav2.wmv"

ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
  -c:v mpeg2video -q:v 10 -c:a pcm_s16le -ac 1 "${exact[@]}" "$out/mxf-long-mpeg2-pcm.mxf"
probe "$out/mxf-long-mpeg2-pcm.mxf"
ffmpeg -v error -y -i "$out/mxf-long-mpeg2-pcm.mxf" -c copy "${exact[@]}" -f mxf - \
  > "$out/mxf-long-open-header-piped.mxf"
probe "$out/mxf-long-open-header-piped.mxf"
