#!/usr/bin/env bash
# Makes the small Matroska, Ogg and FLAC fixtures with tags, languages,
# subtitles, chapters and covers (Debian's ffmpeg; python3 rearranges one
# Matroska file), and stores beside each one what ffprobe reports
# (<name>.ffprobe) for the conformance test.
# Damaged copies (truncated-*, garbage-*, corrupted-*) check only that
# analysis survives them; their .ffprobe may be empty.
# Usage: tests/media/make-xiphmkv-fixtures.sh   (rewrites its fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact)  # the tags are part of these fixtures
video() { echo -f lavfi -i "testsrc=size=64x48:rate=10:duration=${1:-1}"; }
tone() { echo -f lavfi -i "sine=frequency=$2:sample_rate=$1:duration=${3:-1}"; }

# Sources: subtitles, chapters, a 16x16 PNG as cover art.
printf '1\n00:00:00,100 --> 00:00:00,500\nHello\n\n2\n00:00:00,600 --> 00:00:00,900\nこんにちは\n' > "$tmp/subs.srt"
cat > "$tmp/chapters.txt" <<'EOF'
;FFMETADATA1
[CHAPTER]
TIMEBASE=1/1000
START=0
END=400
title=Opening
[CHAPTER]
TIMEBASE=1/1000
START=400
END=1000
title=End
EOF
ffmpeg -v error -y -f lavfi -i color=red:s=16x16:d=0.1 -frames:v 1 "$tmp/cover.png"

# Matroska: global tags (a Japanese title, accented names), Japanese and
# English audio tracks with names and default flags, a forced SubRip track,
# two chapters and a cover attachment, in ffmpeg's own layout.
tags=(-metadata title="日本語のタイトル" -metadata artist="Chloé Dubois" -metadata album="Fixtures"
  -metadata album_artist="Tone Maker" -metadata composer="Anaïs Ré" -metadata genre="Test"
  -metadata date="2024" -metadata comment="Made for the tests")
ffmpeg -v error -y $(video) $(tone 48000 440) $(tone 48000 660) -i "$tmp/subs.srt" -i "$tmp/chapters.txt" \
  -map 0:v -map 1:a -map 2:a -map 3:s -map_metadata -1 -map_chapters 4 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a libopus -b:a 12k -ac 1 -c:s srt "${tags[@]}" \
  -metadata:s:a:0 language=jpn -metadata:s:a:0 title="日本語" \
  -metadata:s:a:1 language=eng -metadata:s:a:1 title="English commentary" -metadata:s:s:0 language=eng \
  -disposition:v:0 default -disposition:a:0 default -disposition:a:1 0 -disposition:s:0 forced \
  -attach "$tmp/cover.png" -metadata:s:t mimetype=image/png -metadata:s:t filename=cover.png \
  "${exact[@]}" mkv-tags-languages-subtitles-chapters.mkv
probe mkv-tags-languages-subtitles-chapters.mkv

# The same file as tag editors and some muxers leave it: the attachment
# before the tracks, Info and Tags after the clusters and cues, reached
# through a second SeekHead at the end that the first one points to.
python3 - mkv-tags-languages-subtitles-chapters.mkv mkv-attachment-first-info-tags-at-end.mkv <<'EOF'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())

def vint(p):
    n = 1
    while not d[p] & (0x80 >> (n - 1)): n += 1
    return n

def header(p):  # (id, body size, header size)
    n = vint(p); m = vint(p + n)
    s = d[p + n] & ((0x80 >> (m - 1)) - 1)
    for k in range(1, m): s = s << 8 | d[p + n + k]
    return int.from_bytes(d[p:p + n], 'big'), s, n + m

def el(i, body):  # an element with an 8-byte size field
    return i.to_bytes((i.bit_length() + 7) // 8, 'big') + b'\x01' + len(body).to_bytes(7, 'big') + body

def seek(i, pos):
    return el(0x4DBB, el(0x53AB, i.to_bytes(4, 'big')) + el(0x53AC, pos.to_bytes(8, 'big')))

SEEKHEAD, INFO, TRACKS, CHAPTERS, ATTACH, TAGS, CUES, CLUSTER = (
    0x114D9B74, 0x1549A966, 0x1654AE6B, 0x1043A770, 0x1941A469, 0x1254C367, 0x1C53BB6B, 0x1F43B675)
_, size, h = header(0)
seg = h + size
_, _, h = header(seg)
body = seg + h
elems, p = {}, body
while p < len(d):
    i, s, h = header(p)
    elems.setdefault(i, (p, bytes(d[p:p + h + s])))
    p += h + s
first_cluster = elems[CLUSTER][0]
front = [ATTACH, TRACKS, CHAPTERS]
seekhead_len = len(el(SEEKHEAD, seek(0, 0) * (len(front) + 2)))
entries, pos = [], seekhead_len
for e in front:
    entries.append(seek(e, pos)); pos += len(elems[e][1])
info_at = len(d) - body
tags_at = info_at + len(elems[INFO][1])
second_at = tags_at + len(elems[TAGS][1])
entries += [seek(CUES, elems[CUES][0] - body), seek(SEEKHEAD, second_at)]
out = el(SEEKHEAD, b''.join(entries)) + b''.join(elems[e][1] for e in front)
pad = first_cluster - body - len(out)
assert pad >= 9
out += b'\xec\x01' + (pad - 9).to_bytes(7, 'big') + bytes(pad - 9)  # Void up to the first cluster
tail = elems[INFO][1] + elems[TAGS][1] + el(SEEKHEAD, seek(INFO, info_at) + seek(TAGS, tags_at))
new = d[:body] + out + d[first_cluster:] + tail
new[seg + 4:seg + 12] = b'\x01' + (len(new) - body).to_bytes(7, 'big')
open(sys.argv[2], 'wb').write(new)
EOF
probe mkv-attachment-first-info-tags-at-end.mkv

# WebM with a WebVTT subtitle track in German.
printf 'WEBVTT\n\n00:00.100 --> 00:00.800\nHallo\n' > "$tmp/subs.vtt"
ffmpeg -v error -y $(video) $(tone 48000 440) -i "$tmp/subs.vtt" -map 0:v -map 1:a -map 2:s \
  -c:v libvpx -deadline realtime -cpu-used 8 -b:v 50k -c:a libopus -b:a 12k -ac 1 -c:s webvtt \
  -metadata:s:a:0 language=ger -metadata:s:s:0 language=ger -metadata title="Untertitel" \
  "${exact[@]}" webm-vp8-opus-webvtt.webm
probe webm-vp8-opus-webvtt.webm

# 29.97 fps in millisecond time codes without a DefaultDuration (turned into
# an EBML Void of the same size): the rate comes from the block times alone.
ffmpeg -v error -y -f lavfi -i "testsrc=size=64x48:rate=30000/1001:duration=2.5" -c:v mpeg4 -q:v 31 \
  "${exact[@]}" -map_metadata -1 "$tmp/ntsc.mkv"
python3 - "$tmp/ntsc.mkv" mkv-mpeg4-2997fps-no-default-duration.mkv <<'EOF'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
at = d.find(b'\x23\xe3\x83')  # DefaultDuration, its size in one byte
n = 3 + 1 + (d[at + 3] & 0x7f)
d[at:at + n] = b'\xec' + bytes([0x80 | (n - 2)]) + bytes(n - 2)
open(sys.argv[2], 'wb').write(d)
EOF
probe mkv-mpeg4-2997fps-no-default-duration.mkv

# Ogg with several logical streams: Theora video and Vorbis audio, the audio
# stream's LANGUAGE comment naming its language.
ffmpeg -v error -y $(video) $(tone 22050 440) -c:v libtheora -q:v 1 -c:a libvorbis -q:a 0 -ac 1 \
  -metadata title="日本語のタイトル" -metadata artist="Chloé Dubois" -metadata:s:a:0 language=fre \
  "${exact[@]}" ogg-theora-vorbis.ogg
probe ogg-theora-vorbis.ogg
# FLAC and Speex in Ogg.
ffmpeg -v error -y $(tone 8000 440) -c:a flac -ac 1 -metadata title="FLAC in Ogg" -metadata album="Fixtures" \
  "${exact[@]}" ogg-flac.oga
probe ogg-flac.oga
ffmpeg -v error -y $(tone 16000 440) -c:a libspeex -ac 1 -metadata title="Speex" -metadata artist="Chloé Dubois" \
  "${exact[@]}" ogg-speex.spx
probe ogg-speex.spx

# A front cover as a METADATA_BLOCK_PICTURE comment (FLAC's picture block in
# base64): type, MIME type, description, size, depth, colours, data.
{
  be32 3; be32 9; printf 'image/png'; be32 5; printf 'Front'
  be32 16; be32 16; be32 24; be32 0; be32 "$(stat -c %s "$tmp/cover.png")"; cat "$tmp/cover.png"
} > "$tmp/picture.bin"
printf ';FFMETADATA1\nMETADATA_BLOCK_PICTURE=%s\n' "$(base64 -w0 "$tmp/picture.bin")" > "$tmp/picture.txt"
ffmpeg -v error -y $(tone 22050 440 2) -i "$tmp/picture.txt" -map 0 -map_metadata 1 -c:a libvorbis -q:a 0 -ac 1 \
  -metadata title="With a cover" "${exact[@]}" ogg-vorbis-cover.ogg
probe ogg-vorbis-cover.ogg

# FLAC with a front cover in a PICTURE block.
ffmpeg -v error -y $(tone 8000 440) -i "$tmp/cover.png" -map 0 -map 1 -c:a flac -ac 1 -c:v copy \
  -disposition:v attached_pic -metadata:s:v comment="Cover (front)" -metadata title="With a cover" \
  "${exact[@]}" flac-cover.flac
probe flac-cover.flac

# Damaged copies.
at() { LC_ALL=C grep -obUaP "$2" "$1" | head -n1 | command cut -d: -f1; }  # offset of the first match
cut mkv-tags-languages-subtitles-chapters.mkv truncated-mkv-in-tracks.mkv 400
cut mkv-attachment-first-info-tags-at-end.mkv truncated-mkv-before-info-at-end.mkv \
  "$(( $(stat -c %s mkv-attachment-first-info-tags-at-end.mkv) - 400 ))"
fill mkv-attachment-first-info-tags-at-end.mkv garbage-mkv-seekhead-ff.mkv 60 40
cut ogg-theora-vorbis.ogg truncated-ogg-theora-vorbis-half.ogg "$(( $(stat -c %s ogg-theora-vorbis.ogg) / 2 ))"
fill ogg-theora-vorbis.ogg garbage-ogg-theora-comment-ff.ogg "$(at ogg-theora-vorbis.ogg '\x81theora')" 30
fill ogg-vorbis-cover.ogg corrupted-ogg-cover-base64.ogg "$(( $(at ogg-vorbis-cover.ogg 'METADATA_BLOCK_PICTURE=') + 23 ))" 12
cut flac-cover.flac truncated-flac-in-picture.flac 120

# Matroska written live, which states no Duration: GStreamer's matroskamux
# in streamable mode (clusters of unknown size) and ffmpeg writing WebM to a
# pipe. ffprobe gives them no length; the expected one is where the last
# packet ends (ffprobe -show_packets), as the last cluster gives it.
packetsEnd() {
  ffprobe -v error -show_packets -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
    awk -F, '$1 != "N/A" { e = $1 + ($2 == "N/A" ? 0 : $2); if (e > m) m = e } END { printf "%.3f", m }'
}
live() {  # live <name>: the override for a file written without a Duration
  override "$1" "ffprobe gives no duration for a file written live; the length is where its last packet ends" \
    "format.duration=\"$(packetsEnd "$1")\""
}
gst-launch-1.0 -q videotestsrc num-buffers=25 ! video/x-raw,width=64,height=48,framerate=10/1 ! vp8enc deadline=1 ! mux. \
  audiotestsrc num-buffers=20 samplesperbuffer=2205 ! audio/x-raw,rate=22050,channels=1 ! vorbisenc ! mux. \
  matroskamux name=mux streamable=true ! filesink location=mkv-live-gstreamer-vp8-vorbis.mkv
probe mkv-live-gstreamer-vp8-vorbis.mkv
live mkv-live-gstreamer-vp8-vorbis.mkv
ffmpeg -v error -y $(video 2) $(tone 48000 440 2) -c:v libvpx -deadline realtime -cpu-used 8 -b:v 50k \
  -c:a libopus -b:a 12k -ac 1 "${exact[@]}" -f webm pipe:1 > webm-live-piped-vp8-opus.webm
probe webm-live-piped-vp8-opus.webm
live webm-live-piped-vp8-opus.webm
# Cut inside its last cluster, and its last cluster's time code overwritten.
cut mkv-live-gstreamer-vp8-vorbis.mkv truncated-mkv-live-in-last-cluster.mkv \
  "$(( $(stat -c %s mkv-live-gstreamer-vp8-vorbis.mkv) - 300 ))"
last_cluster=$(LC_ALL=C grep -obUaP '\x1f\x43\xb6\x75' webm-live-piped-vp8-opus.webm | tail -n1 | command cut -d: -f1)
fill webm-live-piped-vp8-opus.webm garbage-webm-live-last-cluster-ff.webm "$last_cluster" 16

# Chained Ogg: files written one after another (`cat`), each link with its
# own serial numbers, as the format requires. ffprobe times such a file by
# its last link alone; the expected length is the links' together.
chained() {  # chained <name> <seconds> <links...>
  local name=$1 seconds=$2; shift 2
  cat "$@" > "$name"
  probe "$name"
  override "$name" "ffprobe times a chained file by its last link alone; the links last $seconds s together" \
    "format.duration=\"$seconds\""
}
ffmpeg -v error -y $(tone 22050 440 2) -c:a libvorbis -q:a 0 -ac 1 -metadata title="First link" "${exact[@]}" "$tmp/link1.ogg"
ffmpeg -v error -y $(tone 22050 660 3) -c:a libvorbis -q:a 0 -ac 1 -metadata title="Second link" \
  -serial_offset 100 "${exact[@]}" "$tmp/link2.ogg"
ffmpeg -v error -y $(tone 48000 550 1.5) -c:a libopus -b:a 12k -ac 1 -metadata title="Opus link" \
  -serial_offset 200 "${exact[@]}" "$tmp/link3.opus"
chained ogg-chained-vorbis-two-links.ogg 5.000 "$tmp/link1.ogg" "$tmp/link2.ogg"
chained ogg-chained-vorbis-opus-vorbis.ogg 6.500 "$tmp/link1.ogg" "$tmp/link3.opus" "$tmp/link2.ogg"
# Cut inside the second link, and the second link's first page overwritten.
cut ogg-chained-vorbis-two-links.ogg truncated-ogg-chained-in-second-link.ogg \
  "$(( $(stat -c %s "$tmp/link1.ogg") + $(stat -c %s "$tmp/link2.ogg") / 2 ))"
fill ogg-chained-vorbis-two-links.ogg garbage-ogg-chained-second-link-bos-ff.ogg "$(stat -c %s "$tmp/link1.ogg")" 40
