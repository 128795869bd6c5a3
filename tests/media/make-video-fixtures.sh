#!/usr/bin/env bash
# Makes the small video-container fixtures (MP4/MOV/M4A, MPEG program and
# transport streams, Matroska/WebM) with Debian's ffmpeg, and stores beside
# each one what ffprobe reports (<name>.ffprobe) for the conformance test.
# MPEG-2 streams made with a known audio offset also get <name>.delay: the
# expected audio delay in ms, 90 kHz ticks and samples, taken from ffprobe's
# start_pts of the first audio and the first video stream.
# Damaged copies (truncated-*) check only that analysis survives them.
# Usage: tests/media/make-video-fixtures.sh   (rewrites the fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

# Tiny, reproducible sources: 160x120 test pattern and a sine tone.
dur=1
video=(-f lavfi -i "testsrc=size=160x120:rate=25:duration=$dur")
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$dur"; }

# MP4 family.
make mp4-h264-aac-faststart.mp4 "${video[@]}" $(tone 44100) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k -ac 1 -movflags +faststart
make mp4-h264-aac-moov-at-end.mp4 "${video[@]}" $(tone 44100) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k -ac 2
# Fragmented: an empty moov, then moof/mdat pairs (live and DASH style).
make mp4-fragmented-h264-aac.mp4 "${video[@]}" $(tone 44100) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 10 -c:a aac -b:a 32k -ac 1 \
  -movflags frag_keyframe+empty_moov
make mov-mpeg4-aac.mov "${video[@]}" $(tone 48000) \
  -c:v mpeg4 -q:v 10 -aspect 16:9 -c:a aac -b:a 32k -ac 1
make m4a-aac.m4a $(tone 22050) -c:a aac -b:a 24k -ac 2

# MPEG program streams: "mpeg" writes MPEG-1 packs, "vob" MPEG-2 packs.
make ps1-mpeg1-mp2.mpg "${video[@]}" $(tone 44100) \
  -c:v mpeg1video -b:v 200k -c:a mp2 -b:a 64k -ac 1 -f mpeg
make ps2-mpeg2-mp2.mpg "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -aspect 4:3 -c:a mp2 -b:a 128k -ac 2 -f vob
make ps2-mpeg2-ac3.vob "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -c:a ac3 -b:a 96k -ac 2 -f vob
make ps2-mpeg2-lpcm.vob "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -c:a pcm_dvd -ac 2 -f vob

# MPEG transport streams (188-byte packets; M2TS with 192).
make ts-mpeg2-mp2.ts "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -c:a mp2 -b:a 128k -f mpegts
make m2ts-mpeg2-mp2.m2ts "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -c:a mp2 -b:a 128k -f mpegts -mpegts_m2ts_mode 1
make ts-h264-aac.ts "${video[@]}" $(tone 44100) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k -ac 1 -f mpegts
make ts-hevc.ts "${video[@]}" \
  -c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p -f mpegts
make ts-mpeg2-ac3.ts "${video[@]}" $(tone 48000) \
  -c:v mpeg2video -b:v 200k -c:a ac3 -b:a 96k -f mpegts

# Matroska and WebM.
make mkv-h264-vorbis.mkv "${video[@]}" $(tone 44100) \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -aspect 16:9 -c:a libvorbis -ac 2
make webm-vp9-opus.webm "${video[@]}" $(tone 48000) \
  -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 100k -c:a libopus -b:a 32k

# Audio delay: MP2 audio shifted by a known offset against MPEG-2 video,
# with and without B-frames, in program and transport streams.
first() {  # first <file> <stream> <field>: the stream's value (TS repeats it per program)
  ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of csv=p=0 "$1" \
    | grep -m1 -o -- '-\?[0-9]\+'
}
delay() {  # delay <name> <offset s> <b-frames> <format>
  local name=$1 offset=$2 bf=$3 fmt=$4
  make "$name" "${video[@]}" -itsoffset "$offset" $(tone 48000) \
    -map 0:v -map 1:a -c:v mpeg2video -b:v 200k -bf "$bf" -g 12 \
    -c:a mp2 -b:a 128k -ac 2 -f "$fmt"
  local v a rate
  v=$(first "$name" v:0 start_pts)
  a=$(first "$name" a:0 start_pts)
  rate=$(first "$name" a:0 sample_rate)
  # ms rounded to nearest (half away from zero), samples truncated toward zero.
  awk -v d=$((a - v)) -v r="$rate" 'BEGIN {
    ms = d / 90; ms = (ms < 0) ? -int(-ms + 0.5) : int(ms + 0.5)
    printf "ms=%d\npts=%d\nsamples=%d\n", ms, d, int(d * r / 90000) }' > "$name.delay"
}
delay ps2-mp2-audio-500ms-late-bf2.mpg 0.5 2 vob
delay ps2-mp2-audio-300ms-early-bf0.mpg -0.3 0 vob
delay ts-mp2-audio-400ms-late-bf0.ts 0.4 0 mpegts
delay ts-mp2-audio-200ms-early-bf2.ts -0.2 2 mpegts

# Damaged copies: the moov box cut short, a transport stream cut mid-packet.
cut mp4-h264-aac-faststart.mp4 truncated-moov.mp4 600
cut ts-mpeg2-mp2.ts truncated-ts-mid-packet.ts 5000

# Files the fuzzer once crashed on are kept as they are; refresh their fields.
for f in crash-mp4-mvhd-duration-overflow.mp4; do
  ffprobe -v error -show_format -show_streams -of flat "$f" > "$f.ffprobe" 2>/dev/null || true
done
