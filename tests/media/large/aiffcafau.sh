#!/usr/bin/env bash
# Large AIFF, CAF and AU shapes, written into OUT with the .ffprobe beside
# each: a 2 MiB chunk before COMM, an ID3 chunk with a 2.7 MB picture before
# the sound data, sound data of almost 4 GiB with the ID3 chunk behind it,
# CAF data of 5 GiB (given, and to the end of the file) with the packet
# table behind it, and an AU of unknown data size. The gigabytes are sparse.
# Usage: tests/media/large/aiffcafau.sh OUT
set -euo pipefail
out=${1:?usage: aiffcafau.sh OUT}
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact)
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }
be() {  # be <bytes> <value>: the value big-endian
  local i
  for ((i = $1 - 1; i >= 0; i--)); do printf "\\x$(printf %02x $(( ($2 >> (8 * i)) & 255 )))"; done
}
offsetOf() {  # offsetOf <file> <pattern>: the offset of the pattern's first match
  local hits
  hits=$(grep -obUaP -m1 "$2" "$1" | cut -d: -f1)
  echo "${hits%%$'\n'*}"
}
slice() { dd if="$1" bs=1M iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }  # <file> <offset> <bytes>
writeAt() { dd of="$1" bs=1M oflag=seek_bytes seek="$2" conv=notrunc status=none; }  # stdin at an offset

ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -c:a pcm_s16be -ac 1 \
  "${exact[@]}" -metadata title="Large" "$tmp/plain.aiff"
size=$(stat -c %s "$tmp/plain.aiff")

# AIFF: a 2 MiB application chunk between the FORM header and COMM.
appl=$((2 * 1024 * 1024))
name=aiff-2mib-appl-before-comm.aiff
{
  printf FORM; be 4 $((size - 8 + 8 + appl)); printf AIFF
  printf APPL; be 4 $appl; head -c $appl /dev/zero | tr '\0' 'a'
  tail -c +13 "$tmp/plain.aiff"
} > $name
probe $name

# AIFF: ffmpeg writes the ID3 chunk (here with a 2.7 MB picture) after the
# sound data; this copy moves it between the FORM header and COMM.
ffmpeg -v error -y -f lavfi -i "nullsrc=s=1280x720,geq=random(1)*255:random(2)*255:random(3)*255" -frames:v 1 \
  "$tmp/noise.png"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -i "$tmp/noise.png" \
  -map 0 -map 1 -c:a pcm_s16be -ac 1 -c:v copy -disposition:v attached_pic -write_id3v2 1 "${exact[@]}" \
  -metadata title="Picture first" -metadata artist="Café Müller" "$tmp/picture.aiff"
id3=$(offsetOf "$tmp/picture.aiff" 'ID3 \x00')
name=aiff-id3-big-picture-before-comm.aiff
{
  head -c 12 "$tmp/picture.aiff"
  tail -c +$((id3 + 1)) "$tmp/picture.aiff"
  slice "$tmp/picture.aiff" 12 $((id3 - 12))
} > $name
probe $name

# AIFF: sound data of almost 4 GiB (sparse), then the ID3 chunk.
frames=$(( (0xFFFFFF00 - 8) / 2 ))
sound=$((frames * 2))
tag=$tmp/tag.id3
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.1" -c:a pcm_s16be -ac 1 \
  -write_id3v2 1 "${exact[@]}" -metadata title="Behind the sound" "$tmp/short.aiff"
tail -c +$(( $(offsetOf "$tmp/short.aiff" 'ID3 \x00') + 1 )) "$tmp/short.aiff" > "$tag"
name=aiff-pcm16-4gib-id3-after-ssnd.aiff
comm=$(offsetOf "$tmp/plain.aiff" COMM)
{
  printf FORM; be 4 $((4 + 26 + 16 + sound + $(stat -c %s "$tag"))); printf AIFF
  slice "$tmp/plain.aiff" "$comm" 8; be 2 1; be 4 $frames
  slice "$tmp/plain.aiff" $((comm + 14)) 12
  printf SSND; be 4 $((sound + 8)); be 8 0
} > $name
writeAt $name $((12 + 26 + 16 + sound)) < "$tag"
probe $name

# CAF: 48 kHz stereo 16-bit PCM, 5 GiB of data.
desc() {  # desc <format> <flags> <bytes/packet> <frames/packet> <channels> <bits>: at 48 kHz
  printf desc; be 8 32; printf '\x40\xe7\x70\x00\x00\x00\x00\x00'; printf %s "$1"
  be 4 "$2"; be 4 "$3"; be 4 "$4"; be 4 "$5"; be 4 "$6"
}
data=$((5 * 1024 * 1024 * 1024))
name=caf-pcm16-5gib.caf
{ printf 'caff\x00\x01\x00\x00'; desc lpcm 2 4 1 2 16; printf data; be 8 $((data + 4)); be 4 0; } > $name
truncate -s $((8 + 44 + 12 + 4 + data)) $name
probe $name

# CAF: data size -1 (to the end of the file), 5 GiB.
name=caf-pcm24-streamed-5gib.caf
{ printf 'caff\x00\x01\x00\x00'; desc lpcm 0 6 1 2 24; printf data; be 8 -1; be 4 0; } > $name
truncate -s $((8 + 44 + 12 + 4 + data)) $name
probe $name

# CAF: ALAC whose data chunk is stretched to 5 GiB, the packet table and its
# valid frame count behind it.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -c:a alac -ac 2 \
  "${exact[@]}" "$tmp/alac.caf"
at=$(offsetOf "$tmp/alac.caf" 'data\x00\x00')
pakt=$(offsetOf "$tmp/alac.caf" 'pakt\x00\x00')
name=caf-alac-pakt-after-5gib-data.caf
{ head -c "$at" "$tmp/alac.caf"; printf data; be 8 $data; slice "$tmp/alac.caf" $((at + 12)) $((pakt - at - 12)); } > $name
tail -c +$((pakt + 1)) "$tmp/alac.caf" | writeAt $name $((at + 12 + data))
probe $name

# AU: 16-bit stereo PCM of unknown size, 5 GiB.
name=au-pcm16-unknown-size-5gib.au
{ printf .snd; be 4 32; be 4 0xFFFFFFFF; be 4 3; be 4 48000; be 4 2; be 8 0; } > $name
truncate -s $((32 + data)) $name
probe $name
