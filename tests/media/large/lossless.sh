#!/usr/bin/env bash
# Large lossless, DSD and DV shapes, written into OUT with the .ffprobe (and
# the .override where ffprobe is wrong) beside each: a 5 GiB DSF (DSD256)
# whose ID3v2 tag sits at the end where its metadata pointer says, a 5 GiB
# DSDIFF (DSD128) with its comment and ID3 chunks behind the sound data,
# Monkey's Audio, TAK and Musepack SV7 files of 1 GiB each with its APEv2 tag
# at the end, 1 GB of PAL DV frames, five minutes of Musepack SV8 from mpcenc
# and ten minutes of WavPack DSD. The gigabytes are sparse.
# Usage: tests/media/large/lossless.sh OUT
set -euo pipefail
out=${1:?usage: lossless.sh OUT}
shapes="python3 $(cd "$(dirname "$0")/.." && pwd)/tools/lossless_shapes.py"
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }
override() {  # override <name> <why> <field=value...>
  local name=$1 why=$2; shift 2
  { echo "# $why"; printf '%s\n' "$@"; } > "$name.override"
}
dsdRate="ffprobe gives the DSD rate divided by 8 (the rate of the PCM it decodes to)"
gib=$((1024 * 1024 * 1024))

name=dsf-dsd256-5gib-id3-at-end.dsf
$shapes dsf rate=11289600 samples=$((5 * gib / 2 * 8)) tags=id3v2 title="Five gigabytes" $name
probe $name
override $name "$dsdRate" streams.stream.0.sample_rate=11289600

name=dff-dsd128-5gib-comment-id3-after.dff
$shapes dsdiff rate=5644800 samples=$((5 * gib / 2 * 8)) comment="Behind the sound" tags=id3v2 \
  title="Five gigabytes" $name
probe $name
override $name "$dsdRate" streams.stream.0.sample_rate=5644800

name=ape-399-1gib-apev2-at-end.ape
$shapes ape level=3000 frames=1076 final=100000 data=$gib tags=apev2 title="One gigabyte" $name
probe $name

# One PAL frame of ffmpeg's, then 6999 sparse ones.
name=dv-pal-1gb.dv
ffmpeg -v error -y -f lavfi -i "testsrc=size=720x576:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
  -t 0.04 -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2 -fflags +bitexact -f dv $name
truncate -s $((7000 * 144000)) $name
probe $name

name=tak-1gib-apev2-at-end.tak
$shapes tak samples=$((44100 * 6000)) data=$gib tags=apev2 title="One gigabyte" $name
probe $name

name=mpc-sv7-1gib-apev2-at-end.mpc
$shapes sv7 frames=$((44100 * 6000 / 1152)) last=1000 data=$gib tags=apev2 title="One gigabyte" $name
probe $name

# Musepack SV8 from mpcenc: five minutes (packets of 64 frames).
name=mpc-sv8-5min.mpc
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=300" -ac 2 -c:a pcm_s16le "$tmp/long.wav"
mpcenc --silent --overwrite --title "Five minutes" "$tmp/long.wav" $name
probe $name
override $name "ffprobe counts whole packets of 64 frames (1.67 s) and drops the last, partial one" \
  format.duration=300.000000

# WavPack DSD from a DSF of DSD64 for ten minutes.
name=wavpack-dsd64-10min.wv
$shapes dsf samples=$((2822400 * 600)) "$tmp/long.dsf"
wavpack -q -y -w "Title=Ten minutes" "$tmp/long.dsf" -o $name 2>/dev/null
probe $name
override $name "$dsdRate" streams.stream.0.sample_rate=2822400
