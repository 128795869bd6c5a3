#!/usr/bin/env bash
# Large elementary audio fixtures, built at test time into OUT with their
# .ffprobe: a five-minute VBR MP3 without a Xing header, an MP3 whose ID3v2
# tag carries a cover of some megabytes before the frames, and ten minutes of
# raw ADTS AAC and AC-3. Long streams are a minute of audio repeated (the
# frames of these formats stand on their own), so the script stays fast.
# Usage: tests/media/large/mpegaudio.sh OUT
set -euo pipefail
out=${1:?usage: mpegaudio.sh OUT}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
exact=(-fflags +bitexact -flags:a +bitexact -map_metadata -1)
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }
# ffprobe extrapolates the duration of a long raw stream from the bit rate of
# the frames it read first; where it does, the stored duration is ffprobe's
# own frame count times the samples of a frame.
counted() {  # counted <file> <samples per frame> <sample rate>
  local frames duration
  frames=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1")
  duration=$(awk -v n="$frames" -v s="$2" -v r="$3" 'BEGIN { printf "%.6f", n * s / r }')
  sed -i -e "s/^format.duration=.*/format.duration=\"$duration\"/" \
    -e "s/^streams.stream.0.duration=.*/streams.stream.0.duration=\"$duration\"/" "$1.ffprobe"
}
repeat() {  # repeat <file> <times> <out>
  local i
  for ((i = 0; i < $2; i++)); do cat "$1"; done > "$3"
}
# A minute whose loudness, and so the VBR bit rate, keeps changing.
minute=(-f lavfi -i "sine=frequency=440:sample_rate=44100:duration=60" -f lavfi
  -i "anoisesrc=d=60:c=pink:r=44100:a=0.3:seed=1" -filter_complex
  "[1]volume='0.05+0.95*abs(sin(t/7))':eval=frame[n];[0][n]amix=inputs=2,aformat=channel_layouts=stereo")

# VBR MP3 without Xing.
ffmpeg -v error -y "${minute[@]}" -c:a libmp3lame -q:a 2 -write_xing 0 -id3v2_version 0 "${exact[@]}" "$tmp/vbr.mp3"
name=$out/mp3-vbr-no-xing-5min.mp3
repeat "$tmp/vbr.mp3" 5 "$name"
probe "$name"
counted "$name" 1152 44100

# An ID3v2.3 tag with a 3 MB cover (noise does not compress) before the frames.
ffmpeg -v error -y -f lavfi -i "nullsrc=s=1024x1024,geq=random(1)*255:random(2)*255:random(3)*255" -frames:v 1 \
  -pix_fmt rgb24 \
  -c:v png "$tmp/cover.png"
name=$out/mp3-id3v2-big-cover.mp3
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" -i "$tmp/cover.png" \
  -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v copy -disposition:v attached_pic -id3v2_version 3 \
  "${exact[@]}" -metadata title="Behind a big cover" -metadata artist="Tone Maker" -metadata album="Large" "$name"
probe "$name"

# Ten minutes of raw ADTS AAC and of AC-3.
ffmpeg -v error -y "${minute[@]}" -c:a aac -b:a 128k -f adts "${exact[@]}" "$tmp/minute.aac"
repeat "$tmp/minute.aac" 10 "$out/adts-aac-10min.aac"
probe "$out/adts-aac-10min.aac"
counted "$out/adts-aac-10min.aac" 1024 44100
ffmpeg -v error -y "${minute[@]}" -c:a ac3 -b:a 192k "${exact[@]}" "$tmp/minute.ac3"
repeat "$tmp/minute.ac3" 10 "$out/ac3-10min.ac3"
probe "$out/ac3-10min.ac3"
counted "$out/ac3-10min.ac3" 1536 44100
