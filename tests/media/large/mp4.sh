#!/usr/bin/env bash
# Large MP4/M4A shapes, written into OUT at test time with their .ffprobe:
# an hour-long film whose moov holds 3 MB of sample tables (a short clip
# looped by stream copy, moov first), an M4A whose cover is several MB, and
# five minutes of fragments reached four ways: through the fragment index
# (mfra), with neither index (small fragments found in the tail), with a
# segment index (sidx) before each fragment that lists only that one, and in
# fragments too large for the tail (walked by their headers).
# About 50 MB and 25 s.
# Usage: tests/media/large/mp4.sh OUT
set -euo pipefail
out=${1:?usage: mp4.sh OUT}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }

# Ten seconds of video with B-frames (so a ctts table too) and two audio
# tracks, looped to an hour without re-encoding.
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=10" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" \
  -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=10" \
  -map 0 -map 1 -map 2 -c:v libx264 -preset veryfast -crf 45 -pix_fmt yuv420p \
  -c:a aac -b:a 16k -ac 1 -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng \
  "${exact[@]}" "$tmp/clip.mp4"
film=$out/mp4-film-1h-3mb-moov-faststart.mp4
ffmpeg -v error -y -stream_loop -1 -i "$tmp/clip.mp4" -map 0 -c copy -t 3600 -movflags +faststart \
  -fflags +bitexact "$film"
probe "$film"

# A cover of random pixels hardly compresses: about 5 MB of PNG.
ffmpeg -v error -y -f lavfi -i "nullsrc=size=1800x1800,format=rgb24,geq=r='random(1)*255':g='random(2)*255':b='random(3)*255'" \
  -frames:v 1 "$tmp/cover.png"
cover=$out/m4a-aac-5mb-cover.m4a
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=5" -i "$tmp/cover.png" \
  -map 0:a -map 1:v -c:a aac -b:a 32k -ac 1 -c:v copy -disposition:v attached_pic \
  -metadata title="Large cover" -metadata artist="Tone Maker" "${exact[@]}" "$cover"
probe "$cover"

# Five minutes, a key frame every two seconds.
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=300" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=300" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -c:a aac -b:a 32k -ac 1 \
  "${exact[@]}" "$tmp/five.mp4"
fragments() {  # fragments <name> <ffmpeg muxer options...>
  local name=$out/$1; shift
  ffmpeg -v error -y -i "$tmp/five.mp4" -c copy "$@" -fflags +bitexact "$name"
  probe "$name"
}
fragments mp4-fragmented-5min-mfra.mp4 -movflags frag_keyframe+empty_moov
fragments mp4-fragmented-5min-sidx-per-fragment.mp4 -movflags frag_keyframe+empty_moov+dash+skip_trailer
fragments mp4-fragmented-5min-no-index.mp4 -movflags frag_keyframe+empty_moov+skip_trailer
fragments mp4-fragmented-5min-30s-fragments.mp4 -movflags empty_moov+skip_trailer -frag_duration 30000000
