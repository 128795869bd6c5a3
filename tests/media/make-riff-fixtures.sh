#!/usr/bin/env bash
# Makes the small RIFF-family fixtures with tags (WAV with LIST INFO, bext or
# an id3 chunk, AVI with LIST INFO) and Sony Wave64 files, with Debian's
# ffmpeg, and stores beside each one what ffprobe reports (<name>.ffprobe)
# for the conformance test. ffmpeg writes no id3 chunk into WAV, so that one
# is spliced from the ID3v2 tag of an MP3. Damaged copies (truncated-*,
# garbage-*, corrupted-*) only have to survive analysis.
# Usage: tests/media/make-riff-fixtures.sh   (rewrites its fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-1}"; }
size() { stat -c %s "$1"; }

# WAV with LIST INFO: a Japanese title (UTF-8), a Latin-1 comment as Windows
# tools write it, the track (IPRT) and ICMS (who commissioned the work).
latin1=$(printf 'Caf\351 cr\350me')
make wav-info-japanese-latin1.wav $(tone 8000) -c:a pcm_s16le -ac 1 \
  -metadata title="日本語のタイトル" -metadata artist="Tone Maker" -metadata album="Fixtures" \
  -metadata genre="Ambient" -metadata date=2024 -metadata track=3 -metadata comment="$latin1" \
  -metadata ICMS="Label Inc."

# Broadcast Wave: bext with description, originator, date and time.
make wav-bext.wav $(tone 8000) -c:a pcm_s16le -ac 1 -write_bext 1 \
  -metadata description="Take 3, room mic" -metadata originator="Field Recorder" \
  -metadata origination_date=2024-05-01 -metadata origination_time=12:34:56

# An "id3 " chunk after the data, as taggers append it: the ID3v2.4 tag of
# an MP3, spliced into a plain PCM WAV (44-byte header).
ffmpeg -v error -y $(tone 8000) -c:a libmp3lame -b:a 32k -ac 1 -fflags +bitexact -id3v2_version 4 \
  -metadata title="ID3 in WAV" -metadata artist="Tone Maker" -metadata album="Fixtures" \
  -metadata genre="Ambient" -metadata composer="Someone" -metadata album_artist="Various" "$tmp/tag.mp3"
read -r s0 s1 s2 s3 < <(od -An -tu1 -j6 -N4 "$tmp/tag.mp3")
tag=$((10 + (s0 << 21 | s1 << 14 | s2 << 7 | s3)))
head -c "$tag" "$tmp/tag.mp3" > "$tmp/tag.id3"
ffmpeg -v error -y $(tone 8000) -c:a pcm_s16le -ac 1 "${exact[@]}" "$tmp/plain.wav"
body=$(( $(size "$tmp/plain.wav") - 8 + 8 + tag + (tag & 1) ))
{
  printf 'RIFF'; le32 "$body"
  tail -c +9 "$tmp/plain.wav"
  printf 'id3 '; le32 "$tag"
  cat "$tmp/tag.id3"
  if (( tag & 1 )); then printf '\0'; fi
} > wav-id3-chunk.wav
probe wav-id3-chunk.wav

# AVI with LIST INFO (ffmpeg writes it after the header list).
make avi-info-tags.avi -f lavfi -i "testsrc=size=64x48:rate=10:duration=1" $(tone 8000) \
  -c:v mjpeg -q:v 20 -c:a pcm_u8 -ac 1 -metadata title="Holiday clip" -metadata artist="Camera" \
  -metadata genre="Home video" -metadata comment="$latin1"

# Wave64: plain 16-bit stereo, and WAVE_FORMAT_EXTENSIBLE (24-bit, 6 channels).
make w64-pcm16-stereo.w64 $(tone 8000) -c:a pcm_s16le -ac 2
make w64-extensible-24bit-6ch.w64 $(tone 4000 0.5) -c:a pcm_s24le -ac 6

# Damaged copies.
cut wav-info-japanese-latin1.wav truncated-wav-in-info-list.wav 90
cut wav-id3-chunk.wav truncated-wav-in-id3-chunk.wav $(( $(size wav-id3-chunk.wav) - 40 ))
cut avi-info-tags.avi truncated-avi-in-movi.avi 9000
cut w64-pcm16-stereo.w64 truncated-w64-mid-data.w64 5000
cut w64-pcm16-stereo.w64 truncated-w64-in-fmt.w64 70
fill wav-id3-chunk.wav garbage-wav-id3-tag-ff.wav $(( $(size wav-id3-chunk.wav) - tag + 10 )) 40
fill w64-pcm16-stereo.w64 garbage-w64-chunk-sizes-ff.w64 56 8
# The bext chunk's size field claims nearly 4 GiB.
cp wav-bext.wav corrupted-wav-bext-size.wav
printf '\360\377\377\377' | dd of=corrupted-wav-bext-size.wav bs=1 seek=40 conv=notrunc status=none
probe corrupted-wav-bext-size.wav
