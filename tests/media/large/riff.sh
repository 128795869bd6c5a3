#!/usr/bin/env bash
# Large RIFF-family shapes, built at test time into OUT with the .ffprobe
# beside each: WAV with megabytes of LIST, JUNK, bext, id3 and padding
# chunks before the data, LIST INFO after hundreds of megabytes of data, RF64
# beyond 4 GiB, Wave64 beyond 4 GiB, AVI with large JUNK before and after the header list and
# INFO appended after the index. Large stretches of zeros are holes (sparse
# files), so the real disk use stays at a few megabytes.
# Usage: tests/media/large/riff.sh OUT
set -euo pipefail
out=${1:?usage: riff.sh OUT}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact -map_metadata -1)
MiB=$((1024 * 1024))
GiB=$((1024 * MiB))

probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe" 2>/dev/null || true; }
size() { stat -c %s "$1"; }
le32() {
  local v=$1
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))"
  printf "\\x$(printf %02x $((v >> 16 & 255)))\\x$(printf %02x $((v >> 24 & 255)))"
}
le64() { le32 $(($1 & 0xFFFFFFFF)); le32 $(($1 >> 32)); }
holes() {  # holes <file> <bytes>: extends the file by that many zero bytes, unstored
  truncate -s $(( $(size "$1") + $2 )) "$1"
}
chunk() {  # chunk <id> <body file>: the chunk with its pad byte
  local n; n=$(size "$2")
  printf '%s' "$1"; le32 "$n"; cat "$2"
  if (( n & 1 )); then printf '\0'; fi
}
item() {  # item <id> <text>: one zero-terminated INFO item with its pad byte
  printf '%s' "$1"; le32 $(( ${#2} + 1 )); printf '%s\0' "$2"
  if (( (${#2} + 1) & 1 )); then printf '\0'; fi
}
info() {  # info <title> <artist>: a LIST INFO chunk
  { printf 'INFO'; item INAM "$1"; item IART "$2"; } > "$tmp/info.body"
  chunk LIST "$tmp/info.body"
}
fix_riff_size() {  # the RIFF size from the file's length
  le32 $(( $(size "$1") - 8 )) | dd of="$1" bs=1 seek=4 conv=notrunc status=none
}

# Ten seconds of 8 kHz mono 16-bit PCM: fmt at 12, data header at 36.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=10" -c:a pcm_s16le -ac 1 \
  "${exact[@]}" "$tmp/tone.wav"
head -c 36 "$tmp/tone.wav" | tail -c +13 > "$tmp/fmt.chunk"
tail -c +37 "$tmp/tone.wav" > "$tmp/data.chunk"   # header and samples

# WAV: 2 MiB of JUNK before fmt and data.
f=$out/wav-junk-2mib-before-data.wav
{ printf 'RIFF'; le32 0; printf 'WAVE'; printf 'JUNK'; le32 $((2 * MiB)); } > "$f"
holes "$f" $((2 * MiB))
cat "$tmp/fmt.chunk" "$tmp/data.chunk" >> "$f"
fix_riff_size "$f"
probe "$f"

# WAV: a 1 MiB LIST (adtl), a bext whose coding history is 1 MiB, an odd
# PAD chunk of 1 MiB + 1 and INFO, all before the data.
f=$out/wav-list-bext-pad-before-data.wav
{ printf 'RIFF'; le32 0; printf 'WAVE'; cat "$tmp/fmt.chunk"; printf 'LIST'; le32 $((MiB + 4)); printf 'adtl'; } > "$f"
holes "$f" "$MiB"
d="Description before the data"
{ printf 'bext'; le32 $((602 + MiB)); printf '%s' "$d"; } >> "$f"
holes "$f" $((602 - ${#d} + MiB))
{ printf 'PAD '; le32 $((MiB + 1)); } >> "$f"
holes "$f" $((MiB + 2))
info "Behind three megabytes" "Tone Maker" >> "$f"
cat "$tmp/data.chunk" >> "$f"
fix_riff_size "$f"
probe "$f"

# WAV: an id3 chunk of 2 MiB (a small tag with its padding) before the data.
ffmpeg -v error -y -f lavfi -i "sine=sample_rate=8000:duration=1" -c:a libmp3lame -b:a 32k -ac 1 \
  -fflags +bitexact -id3v2_version 3 -metadata title="Tag before the data" -metadata artist="Tone Maker" \
  -metadata album="Large shapes" "$tmp/tag.mp3"
read -r s0 s1 s2 s3 < <(od -An -tu1 -j6 -N4 "$tmp/tag.mp3")
tag=$((10 + (s0 << 21 | s1 << 14 | s2 << 7 | s3)))
pad=$((2 * MiB))
body=$((tag + pad))
f=$out/wav-id3-2mib-before-data.wav
{
  printf 'RIFF'; le32 0; printf 'WAVE'; cat "$tmp/fmt.chunk"; printf 'id3 '; le32 "$body"
  printf 'ID3\3\0\0'
  # The tag's size grows by the padding (four 7-bit bytes).
  t=$((body - 10))
  printf "\\x$(printf %02x $((t >> 21 & 127)))\\x$(printf %02x $((t >> 14 & 127)))"
  printf "\\x$(printf %02x $((t >> 7 & 127)))\\x$(printf %02x $((t & 127)))"
  tail -c +11 "$tmp/tag.mp3" | head -c $((tag - 10))
} > "$f"
holes "$f" $((pad + (body & 1)))
cat "$tmp/data.chunk" >> "$f"
fix_riff_size "$f"
probe "$f"

# WAV: LIST INFO appended after 300 MiB of data (silence).
f=$out/wav-info-after-300mib-data.wav
{ printf 'RIFF'; le32 0; printf 'WAVE'; cat "$tmp/fmt.chunk"; printf 'data'; le32 $((300 * MiB)); } > "$f"
holes "$f" $((300 * MiB))
info "After the data" "Tag Editor" >> "$f"
fix_riff_size "$f"
probe "$f"

# RF64: 5 GiB of data (its 32-bit size all ones), INFO after it.
f=$out/rf64-5gib-info-after.wav
data=$((5 * GiB))
info "Beyond four gigabytes" "Recorder" > "$tmp/info.chunk"
riff=$((4 + 36 + 24 + 8 + data + $(size "$tmp/info.chunk")))
{
  printf 'RF64'; le32 0xFFFFFFFF; printf 'WAVE'
  printf 'ds64'; le32 28; le64 "$riff"; le64 "$data"; le64 $((data / 2)); le32 0
  cat "$tmp/fmt.chunk"; printf 'data'; le32 0xFFFFFFFF
} > "$f"
holes "$f" "$data"
cat "$tmp/info.chunk" >> "$f"
probe "$f"

# Wave64: 6 GiB of data after a 1 MiB junk chunk (GUID chunks, 64-bit sizes
# that count their 24-byte header, bodies padded to 8 bytes).
guid() {  # guid <name>: the GUID of a Wave64 chunk other than riff
  printf '%s' "$1"; printf '\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a'
}
f=$out/w64-6gib-data-after-junk.w64
data=$((6 * GiB))
{
  printf 'riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00'
  le64 $((40 + 40 + 24 + MiB + 24 + data)); guid wave
  guid 'fmt '; le64 40; tail -c +9 "$tmp/fmt.chunk"
  guid junk; le64 $((24 + MiB))
} > "$f"
holes "$f" "$MiB"
{ guid data; le64 $((24 + data)); } >> "$f"
holes "$f" "$data"
probe "$f"

# AVI: JUNK before and after the header list (ffprobe gives up on a chunk
# before the header list from 1,000,000 bytes on, so that one stays below),
# and INFO appended after the index (the RIFF size grown to hold it).
ffmpeg -v error -y -f lavfi -i "testsrc=size=64x48:rate=10:duration=2" \
  -f lavfi -i "sine=sample_rate=8000:duration=2" -c:v mjpeg -q:v 20 -c:a pcm_s16le -ac 1 \
  "${exact[@]}" "$tmp/clip.avi"
hdrl=$(( $(od -An -tu4 -j16 -N4 "$tmp/clip.avi") + 8 ))   # the LIST hdrl at 12, whole
head -c $((12 + hdrl)) "$tmp/clip.avi" | tail -c +13 > "$tmp/hdrl.chunk"
tail -c +$((12 + hdrl + 1)) "$tmp/clip.avi" > "$tmp/rest.chunks"
for where in before after; do
  f=$out/avi-junk-$where-hdrl.avi
  junk=$((3 * MiB / 2))
  if [ $where = before ]; then junk=999000; fi
  { printf 'RIFF'; le32 0; printf 'AVI '; } > "$f"
  if [ $where = after ]; then cat "$tmp/hdrl.chunk" >> "$f"; fi
  { printf 'JUNK'; le32 "$junk"; } >> "$f"
  holes "$f" "$junk"
  if [ $where = before ]; then cat "$tmp/hdrl.chunk" >> "$f"; fi
  cat "$tmp/rest.chunks" >> "$f"
  fix_riff_size "$f"
  probe "$f"
done
f=$out/avi-info-after-index.avi
junk=$((3 * MiB / 2))
cp "$tmp/clip.avi" "$f"
{ printf 'JUNK'; le32 "$junk"; } >> "$f"
holes "$f" "$junk"
info "Appended by a tag editor" "Camera" >> "$f"
fix_riff_size "$f"
probe "$f"
