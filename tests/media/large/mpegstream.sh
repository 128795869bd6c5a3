#!/usr/bin/env bash
# Large MPEG streams for the conformance test, built at test time: an hour
# long DVD-like program stream and an hour-long transport stream with two
# audio languages, each 1 GiB. Only their first and last few MB are real (the
# same 12 s encoded twice, the second copy shifted by an hour); the rest is a
# sparse hole. Also a cut copy of each that starts inside a pack or packet.
# Usage: tests/media/large/mpegstream.sh OUT
set -euo pipefail
out=${1:?usage: mpegstream.sh OUT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=$((1 << 30))
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
# Noise keeps the encoders at their full bit rates.
src=(-f lavfi -i "testsrc=size=720x576:rate=25:duration=12,noise=alls=20:allf=t"
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=12")

# splice <name> <start copy> <end copy> <packet size>: the start copy at the
# front, the end copy at the end of a sparse file of about 1 GiB.
splice() {
  local name=$1 first=$2 last=$3 packet=$4 total
  total=$((size / packet * packet))
  rm -f "$out/$name"
  cp "$first" "$out/$name"
  truncate -s $((total - $(stat -c %s "$last"))) "$out/$name"
  cat "$last" >> "$out/$name"
  ffprobe -v error -show_format -show_streams -of flat "$out/$name" > "$out/$name.ffprobe"
}

# DVD-like: MPEG-2 at 6 Mb/s with AC-3, open groups of 15 pictures.
ffmpeg -v error -y "${src[@]}" -c:v mpeg2video -b:v 6M -maxrate 8M -bufsize 1835k -g 15 -bf 2 \
  -c:a ac3 -b:a 192k "${exact[@]}" -f vob "$work/a.vob"
ffmpeg -v error -y -i "$work/a.vob" -c copy -output_ts_offset 3600 "${exact[@]}" -f vob "$work/b.vob"
splice large-ps-dvd-1h.vob "$work/a.vob" "$work/b.vob" 2048

# Transport stream: H.264 with MP2 in Japanese and AC-3 in English, muxed
# with a short interleave as broadcast muxers do.
ffmpeg -v error -y "${src[@]}" -c:v libx264 -preset ultrafast -b:v 4M -maxrate 4M -bufsize 1M -g 50 \
  -pix_fmt yuv420p -muxdelay 0.1 \
  -map 0:v -map 1:a -map 1:a -c:a:0 mp2 -b:a:0 192k -c:a:1 ac3 -b:a:1 192k \
  -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng "${exact[@]}" -f mpegts "$work/a.ts"
ffmpeg -v error -y -i "$work/a.ts" -map 0 -c copy -output_ts_offset 3600 "${exact[@]}" -f mpegts "$work/b.ts"
splice large-ts-h264-2audio-1h.ts "$work/a.ts" "$work/b.ts" 188

# Cut from a longer recording: the same streams entered 1 MB in, at a byte
# inside a pack or packet and inside a group of pictures.
tail -c +$((1000000 + 1001)) "$work/a.vob" > "$work/cut-a.vob"
splice large-ps-dvd-cut-1h.vob "$work/cut-a.vob" "$work/b.vob" 2048
tail -c +$((1000000 + 1001)) "$work/a.ts" > "$work/cut-a.ts"
splice large-ts-h264-cut-1h.ts "$work/cut-a.ts" "$work/b.ts" 188
