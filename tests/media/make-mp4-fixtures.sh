#!/usr/bin/env bash
# Makes the small MP4/M4A/MOV fixtures for tags, covers, languages, subtitle
# and chapter tracks with Debian's ffmpeg, and stores beside each one what
# ffprobe reports (<name>.ffprobe) for the conformance test.
# Damaged copies (truncated-*, corrupted-*, garbage-*) check only that
# analysis survives them; their .ffprobe may be empty.
# Usage: tests/media/make-mp4-fixtures.sh   (rewrites the fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

dur=1
video=(-f lavfi -i "testsrc=size=160x120:rate=25:duration=$dur")
tone() { echo -f lavfi -i "sine=frequency=${2:-440}:sample_rate=$1:duration=$dur"; }
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact)  # the tags are part of these fixtures
h264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p)

# A 16x16 picture for the cover.
ffmpeg -v error -y -f lavfi -i "color=c=red:size=16x16" -frames:v 1 -fflags +bitexact "$tmp/cover.png"

# M4A with every tag the report orders, a Japanese title, an accented artist
# and a PNG cover (an attached picture: an ilst covr item, not a track).
make m4a-aac-tags-cover.m4a $(tone 22050) -i "$tmp/cover.png" -map 0:a -map 1:v \
  -c:a aac -b:a 24k -ac 1 -c:v copy -disposition:v attached_pic \
  -metadata title="日本語のタイトル" -metadata artist="Beyoncé" -metadata album_artist="Various Artists" \
  -metadata album="Sine Album" -metadata track=3/12 -metadata disc=1/2 -metadata date=2021 \
  -metadata genre=Ambient -metadata composer="Tone Composer" -metadata comment="Made by ffmpeg"

# Two audio tracks in Japanese and English (the first with a track title) and
# an English mov_text subtitle track.
cat > "$tmp/subs.srt" <<'SRT'
1
00:00:00,000 --> 00:00:00,500
Hello

2
00:00:00,500 --> 00:00:01,000
World
SRT
make mp4-h264-2aac-jpn-eng-mov_text.mp4 "${video[@]}" $(tone 22050) $(tone 22050 660) -i "$tmp/subs.srt" \
  -map 0 -map 1 -map 2 -map 3 "${h264[@]}" -c:a aac -b:a 24k -ac 1 -c:s mov_text \
  -metadata:s:a:0 language=jpn -metadata:s:a:0 title="Japanese dub" \
  -metadata:s:a:1 language=eng -metadata:s:s:0 language=eng

# Chapters: ffmpeg writes both a chapter text track (tref/chap) and Nero's chpl.
cat > "$tmp/chapters.txt" <<'META'
;FFMETADATA1
title=Three chapters
[CHAPTER]
TIMEBASE=1/1000
START=0
END=400
title=Intro
[CHAPTER]
TIMEBASE=1/1000
START=400
END=700
title=Middle
[CHAPTER]
TIMEBASE=1/1000
START=700
END=1000
title=End
META
make mp4-h264-aac-chapters.mp4 "${video[@]}" $(tone 22050) -i "$tmp/chapters.txt" \
  -map 0 -map 1 -map_metadata 2 -map_chapters 2 "${h264[@]}" -c:a aac -b:a 24k -ac 1

# MOV keeps its tags as QuickTime text items in udta (©nam, ©ART...).
make mov-mpeg4-aac-quicktime-tags.mov "${video[@]}" $(tone 48000) -c:v mpeg4 -q:v 10 -c:a aac -b:a 32k -ac 1 \
  -metadata title="日本語のタイトル" -metadata artist="Beyoncé" -metadata album="Sine Album" \
  -metadata composer="Tone Composer" -metadata genre=Ambient -metadata comment="Made by ffmpeg"

# Fragmented without the fragment index at the end: the last fragment is
# found by the tail or by walking the fragment headers.
make mp4-fragmented-no-mfra.mp4 "${video[@]}" $(tone 44100) "${h264[@]}" -g 10 -c:a aac -b:a 32k -ac 1 \
  -movflags frag_keyframe+empty_moov+skip_trailer

# 29.97 fps in a 1/1000 time scale: sample durations of 33 and 34 ticks.
make mp4-mpeg4-2997fps-ms-timescale.mp4 -f lavfi -i "testsrc=size=64x48:rate=30000/1001:duration=2.5" \
  -c:v mpeg4 -q:v 31 -video_track_timescale 1000 -map_metadata -1

# Damaged copies.
offset() {  # offset <file> <four-character type>: where the first such box starts
  LC_ALL=C grep -obUaP "$2" "$1" | head -n1 | command cut -d: -f1 | awk '{ print $1 - 4 }'
}
# The moov box is last in an M4A: cut inside the cover picture.
covr=$(offset m4a-aac-tags-cover.m4a covr)
cut m4a-aac-tags-cover.m4a truncated-m4a-in-cover.m4a $((covr + 40))
# Every ilst item claims more than its list holds.
cp m4a-aac-tags-cover.m4a corrupted-m4a-item-sizes.m4a
for type in '\xa9nam' 'trkn' 'covr' '\xa9gen'; do
  at=$(offset corrupted-m4a-item-sizes.m4a "$type")
  printf '\xff\xff\xff\xf0' | dd of=corrupted-m4a-item-sizes.m4a bs=1 seek="$at" conv=notrunc status=none
done
probe corrupted-m4a-item-sizes.m4a
# Chapters pointing nowhere: Nero's count far past its box, the chapter
# reference naming no track.
cp mp4-h264-aac-chapters.mp4 corrupted-mp4-chapter-references.mp4
at=$(offset corrupted-mp4-chapter-references.mp4 chpl)
printf '\xff' | dd of=corrupted-mp4-chapter-references.mp4 bs=1 seek=$((at + 16)) conv=notrunc status=none
at=$(offset corrupted-mp4-chapter-references.mp4 chap)
printf '\xff\xff\xff\xff' | dd of=corrupted-mp4-chapter-references.mp4 bs=1 seek=$((at + 8)) conv=notrunc status=none
probe corrupted-mp4-chapter-references.mp4
# The moov box is last in these files: cut inside the subtitle track.
tx3g=$(offset mp4-h264-2aac-jpn-eng-mov_text.mp4 tx3g)
cut mp4-h264-2aac-jpn-eng-mov_text.mp4 truncated-mp4-in-subtitle-track.mp4 $((tx3g + 20))
# Fragments cut short in the last media data box.
cut mp4-fragmented-no-mfra.mp4 truncated-mp4-fragment-mdat.mp4 $(( $(stat -c %s mp4-fragmented-no-mfra.mp4) - 3000 ))
