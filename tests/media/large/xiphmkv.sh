#!/usr/bin/env bash
# Large Matroska, Ogg and FLAC shapes, built at test time into OUT with the
# probe beside each (<name>.ffprobe): a Matroska file whose tags lie behind
# 3 MB of attachments, minutes of Theora with Vorbis in Ogg, and FLAC and
# Ogg Vorbis with a picture of most of a megabyte, a chained Ogg of three
# links lasting ten minutes, and WebM written live to a pipe (no Duration),
# five minutes long. Shapes that ffmpeg does
# not write (tracks far from the start, Info and Tags at the end) are built
# in the core tests from pieces.
# Usage: tests/media/large/xiphmkv.sh OUT
set -euo pipefail
out=${1:?usage: xiphmkv.sh OUT}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$2"; }

# Matroska: a 3 MB font attachment before the Tags, three minutes of video
# and Japanese audio after them.
head -c 3000000 /dev/urandom > "$tmp/font.ttf"
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=10:duration=180" $(tone 48000 180) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -c:a libopus -b:a 16k -ac 1 \
  -attach "$tmp/font.ttf" -metadata:s:t mimetype=application/x-truetype-font \
  -metadata title="Behind the attachments" -metadata artist="Chloé Dubois" -metadata:s:a:0 language=jpn \
  "$out/xiphmkv-mkv-3mb-attachment.mkv"
probe "$out/xiphmkv-mkv-3mb-attachment.mkv"

# Ogg: three minutes of Theora and Vorbis, each stream timed by its own last
# page.
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=15:duration=180" $(tone 22050 180) \
  -c:v libtheora -q:v 2 -c:a libvorbis -q:a 0 -ac 1 -metadata title="Three minutes" \
  -metadata:s:a:0 language=fre "$out/xiphmkv-ogg-theora-vorbis-3min.ogg"
probe "$out/xiphmkv-ogg-theora-vorbis-3min.ogg"

# A noisy picture of most of a megabyte, as a FLAC PICTURE block and as an
# Ogg METADATA_BLOCK_PICTURE comment spread over many pages.
ffmpeg -v error -y -f lavfi -i "color=gray:s=640x480:d=0.1,noise=alls=100:allf=t" -frames:v 1 "$tmp/cover.png"
ffmpeg -v error -y $(tone 44100 30) -i "$tmp/cover.png" -map 0 -map 1 -c:a flac -ac 1 -c:v copy \
  -disposition:v attached_pic -metadata title="Large cover" "$out/xiphmkv-flac-large-cover.flac"
probe "$out/xiphmkv-flac-large-cover.flac"
be32() { printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
{
  be32 3; be32 9; printf 'image/png'; be32 0
  be32 640; be32 480; be32 24; be32 0; be32 "$(stat -c %s "$tmp/cover.png")"; cat "$tmp/cover.png"
} > "$tmp/picture.bin"
{ printf ';FFMETADATA1\nMETADATA_BLOCK_PICTURE='; base64 -w0 "$tmp/picture.bin"; printf '\n'; } > "$tmp/picture.txt"
ffmpeg -v error -y $(tone 22050 30) -i "$tmp/picture.txt" -map 0 -map_metadata 1 -c:a libvorbis -q:a 0 -ac 1 \
  -metadata title="Large cover" "$out/xiphmkv-ogg-vorbis-large-cover.ogg"
probe "$out/xiphmkv-ogg-vorbis-large-cover.ogg"

# Where ffprobe is wrong: the fields the conformance test takes instead.
override() {  # override <name> <why> <field=value...>
  local name=$1 why=$2; shift 2
  { echo "# $why"; printf '%s\n' "$@"; } > "$name.override"
}

# Chained Ogg: three Vorbis links one after another, each with its own
# serial numbers; ffprobe times the file by its last link alone.
for i in 1 2 3; do
  ffmpeg -v error -y $(tone 22050 $((i * 100))) -c:a libvorbis -q:a 0 -ac 1 -metadata title="Link $i" \
    -serial_offset $((i * 10)) "$tmp/link$i.ogg"
done
cat "$tmp/link1.ogg" "$tmp/link2.ogg" "$tmp/link3.ogg" > "$out/xiphmkv-ogg-chained-three-links.ogg"
probe "$out/xiphmkv-ogg-chained-three-links.ogg"
override "$out/xiphmkv-ogg-chained-three-links.ogg" \
  "ffprobe times a chained file by its last link alone; the links last 600 s together" 'format.duration="600.000"'

# WebM written live to a pipe: no Duration; its length is where the last
# cluster ends. ffprobe gives none: the expected one is where its last
# packet ends.
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=10:duration=300" $(tone 48000 300) \
  -c:v libvpx -deadline realtime -cpu-used 8 -b:v 50k -c:a libopus -b:a 12k -ac 1 -f webm pipe:1 \
  > "$out/xiphmkv-webm-live-5min.webm"
probe "$out/xiphmkv-webm-live-5min.webm"
end=$(ffprobe -v error -show_packets -show_entries packet=pts_time,duration_time -of csv=p=0 \
  "$out/xiphmkv-webm-live-5min.webm" |
  awk -F, '$1 != "N/A" { e = $1 + ($2 == "N/A" ? 0 : $2); if (e > m) m = e } END { printf "%.3f", m }')
override "$out/xiphmkv-webm-live-5min.webm" \
  "ffprobe gives no duration for a file written live; the length is where its last packet ends" \
  "format.duration=\"$end\""
