#!/usr/bin/env bash
# Makes the small fixtures of the elementary audio streams and their tags
# (MP3 with ID3v2.3, ID3v2.4, ID3v1 and APEv2; VBR MP3 without a Xing header;
# raw ADTS AAC, AC-3, E-AC-3, DTS; TTA; WavPack from a pipe) with Debian's
# ffmpeg, and stores beside each one what ffprobe reports (<name>.ffprobe).
# Damaged copies (truncated-*, garbage-*, corrupted-*) only have to survive.
# Usage: tests/media/make-mpegaudio-fixtures.sh   (rewrites its fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-1}"; }

# Tags of every kind a library holds: a Japanese title (UTF-16 in ID3v2.3,
# UTF-8 in 2.4), Latin-1 accents, track and disc with their totals.
tags=(-metadata title="日本語のタイトル" -metadata artist="Zoë Ångström" -metadata album="Fixtures"
  -metadata album_artist="Various Artists" -metadata track="3/12" -metadata disc="1/2" -metadata date="2024"
  -metadata genre="Electronic" -metadata composer="Anaïs Compositeur" -metadata comment="Made for tests")
ffmpeg -v error -y -f lavfi -i color=c=red:s=32x32 -frames:v 1 -c:v mjpeg "$tmp/cover.jpg"
ffmpeg -v error -y -f lavfi -i color=c=blue:s=24x24 -frames:v 1 -c:v png "$tmp/cover.png"
# The picture as an ID3v2 front cover.
cover=(-map 0:a -map 1:v -c:v copy -disposition:v attached_pic -metadata:s:v title=Front
  -metadata:s:v "comment=Cover (front)")
mp3=(-c:a libmp3lame -b:a 32k -ac 1)
make mp3-id3v23-tags.mp3 $(tone 22050) -i "$tmp/cover.jpg" "${cover[@]}" "${mp3[@]}" -id3v2_version 3 "${tags[@]}"
make mp3-id3v24-tags.mp3 $(tone 22050) -i "$tmp/cover.png" "${cover[@]}" "${mp3[@]}" -id3v2_version 4 "${tags[@]}"
# ID3v1.1 alone (track 7, genre 8 by its index; ffmpeg writes none without
# ID3v2), and both tags with a title longer than ID3v1's 30 bytes: ID3v2's
# whole title wins.
ffmpeg -v error -y $(tone 22050) "${mp3[@]}" -id3v2_version 0 "${exact[@]}" "$tmp/plain.mp3"
{
  cat "$tmp/plain.mp3"
  # "TAG", title, artist, album (30 each), year (4), comment (28), zero, track, genre.
  printf 'TAG%-30s%-30s%-30s%-4s%-28s\0\7\10' "Sine" "Tone Maker" "Fixtures" "2026" "Made for tests"
} > mp3-id3v1.mp3
probe mp3-id3v1.mp3
long="A sine tone whose title is longer than thirty bytes"
make mp3-id3v2-and-id3v1.mp3 $(tone 22050) "${mp3[@]}" -id3v2_version 3 -write_id3v1 1 -metadata title="$long" \
  -metadata artist="Tone Maker" -metadata genre="Jazz"

# An APEv2 tag at the start (some taggers put it there), spliced in front of
# plain MP3 frames: a header, three text items, a footer.
item() { le32 ${#2}; le32 0; printf '%s\0%s' "$1" "$2"; }
{ item Title "Tagged at the start"; item Artist "Tone Maker"; item Album "Fixtures"; } > "$tmp/items"
items=$(stat -c %s "$tmp/items")
apeblock() {  # apeblock <flags>: an APEv2 header or footer
  printf 'APETAGEX'; le32 2000; le32 $((items + 32)); le32 3; le32 "$1"; printf '\0\0\0\0\0\0\0\0'
}
{ apeblock $((0xA0000000)); cat "$tmp/items"; apeblock $((0x80000000)); cat "$tmp/plain.mp3"; } > mp3-apev2-at-start.mp3
probe mp3-apev2-at-start.mp3

# VBR without a Xing/Info header: the first frame's bit rate says nothing of
# the rest (quiet start, louder noise later).
vbrsource=(-f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" -f lavfi
  -i "anoisesrc=d=4:c=pink:r=44100:a=0.4:seed=1" -filter_complex "[1]volume='min(1,t/2)':eval=frame[n];[0][n]amix=inputs=2")
make mp3-vbr-no-xing.mp3 "${vbrsource[@]}" -c:a libmp3lame -q:a 2 -ac 1 -write_xing 0 -id3v2_version 0
# ffprobe extrapolates this file's duration from the first frames' bit rate:
# the stored duration is ffprobe's own frame count times 1152 samples.
frames=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 mp3-vbr-no-xing.mp3)
duration=$(awk -v n="$frames" 'BEGIN { printf "%.6f", n * 1152 / 44100 }')
sed -i -e "s/^format.duration=.*/format.duration=\"$duration\"/" \
  -e "s/^streams.stream.0.duration=.*/streams.stream.0.duration=\"$duration\"/" mp3-vbr-no-xing.mp3.ffprobe

# Junk before the first frame, with no tag to say where the frames start: a
# stream recorder's capture that begins inside a frame, zeros a ripper left,
# the end of another file (a JPEG), and an ID3v2 header broken past reading
# followed by bytes of its lost frames.
tail -c +150 "$tmp/plain.mp3" > mp3-junk-cut-inside-a-frame.mp3
{ head -c 1500 /dev/zero; cat "$tmp/plain.mp3"; } > mp3-junk-zeros-before-frames.mp3
{ tail -c 120 "$tmp/cover.jpg"; cat "$tmp/plain.mp3"; } > mp3-junk-other-file-bytes.mp3
{ printf 'ID3\xff\xff\x00\x00\x00\x7f\x7f'; for i in $(seq 40); do printf 'TIT2\x01%03d' "$i"; done
  cat "$tmp/plain.mp3"; } > mp3-junk-broken-id3v2-header.mp3
for f in mp3-junk-*.mp3; do probe "$f"; done

# Raw streams: ADTS AAC (plain and behind an ID3v2 tag), AC-3 5.1, E-AC-3,
# DTS; TTA with an APEv2 tag.
make adts-aac-lc.aac $(tone 22050) -c:a aac -b:a 24k -ac 2 -f adts
make adts-aac-id3v2.aac $(tone 22050) -c:a aac -b:a 24k -ac 1 -f adts -write_id3v2 1 \
  -metadata title="ADTS with ID3v2" -metadata artist="Tone Maker"
make ac3-5.1.ac3 $(tone 48000) -c:a ac3 -b:a 96k -ac 6
make eac3-stereo.eac3 $(tone 32000) -c:a eac3 -b:a 48k -ac 2
make dts-stereo.dts $(tone 44100 0.3) -c:a dca -strict -2 -ac 2
make tta-apev2.tta $(tone 8000 0.5) -c:a tta -ac 1 -metadata title="Sine" -metadata artist="Tone Maker" \
  -metadata album="Fixtures"

# WavPack written to a pipe: the first block says 0 samples, only the last
# block knows the length.
ffmpeg -v error -y $(tone 8000 2) -ac 1 -c:a wavpack "${exact[@]}" -f wv - > wavpack-pipe-zero-total.wv
probe wavpack-pipe-zero-total.wv

# Damaged copies.
cut adts-aac-lc.aac truncated-adts-mid-frame.aac 300
cut dts-stereo.dts truncated-dts-first-frame.dts 200
cut tta-apev2.tta truncated-tta-header.tta 15
cut mp3-id3v23-tags.mp3 truncated-mp3-in-id3v2-picture.mp3 400
cut eac3-stereo.eac3 truncated-eac3-second-frame.eac3 300
# The first frame of the ID3v2.3 tag claims 2 GiB; the tag size says 256 MiB.
patch mp3-id3v23-tags.mp3 corrupted-id3v2-frame-size-past-end.mp3 14 '\x7f\xff\xff\xff'
patch mp3-id3v24-tags.mp3 corrupted-id3v2-tag-size-overflow.mp3 6 '\x7f\x7f\x7f\x7f'
# An APEv2 item at the start claims 4 GiB.
patch mp3-apev2-at-start.mp3 corrupted-apev2-item-size.mp3 32 '\xff\xff\xff\xff'
fill ac3-5.1.ac3 garbage-ac3-middle-ff.ac3 1000 2000
# Junk then frames cut short, and a damaged frame among the first after the junk.
cut mp3-junk-zeros-before-frames.mp3 truncated-mp3-junk-zeros-first-frames.mp3 1700
fill mp3-junk-cut-inside-a-frame.mp3 garbage-mp3-junk-then-damaged-frame.mp3 400 60
