#!/usr/bin/env bash
# Makes the MPEG program and transport stream fixtures of the shapes real
# recordings have: streams cut from a longer recording (starting inside a
# pack or packet, the first sequence header one group of pictures in), a
# program stream whose map declares H.264 and AAC, H.264 in a program stream
# without a map, audio tracks with languages, and DVB, PGS and DVD subtitles.
# Stores beside each what ffprobe reports (<name>.ffprobe). Damaged copies
# (truncated-*, garbage-*) check only that analysis survives them.
# Shapes ffmpeg will not write (a bitmap subtitle source, a stream map) come
# from tools/mpegstream_shapes.py.
# Usage: tests/media/make-mpegstream-fixtures.sh   (rewrites them in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh
shapes="python3 tools/mpegstream_shapes.py"

video() { echo -f lavfi -i "testsrc=size=160x120:rate=25:duration=$1"; }
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=$2"; }

# Cut from a longer recording: 3 s with a group of pictures every 12 frames,
# entered at a byte that lies inside a pack (packet) and inside a group.
cutfrom() {  # cutfrom <source> <name> <skip bytes>
  tail -c +"$(($3 + 1))" "$1" > "$2"
  probe "$2"
}
ffmpeg -v error -y $(video 3) $(tone 48000 3) -c:v mpeg2video -b:v 150k -g 12 -bf 2 \
  -c:a mp2 -b:a 64k -ac 1 "${exact[@]}" -f vob "$tmp/long.mpg"
cutfrom "$tmp/long.mpg" ps2-cut-mid-pack.mpg 30001
ffmpeg -v error -y $(video 3) $(tone 48000 3) -c:v mpeg2video -b:v 150k -g 12 -bf 2 \
  -c:a mp2 -b:a 64k -ac 1 "${exact[@]}" -f mpegts "$tmp/long.ts"
cutfrom "$tmp/long.ts" ts-cut-mid-packet.ts 30001

# H.264 and AAC declared by a program stream map (ffmpeg's muxer writes no
# map and takes no AAC): elementary streams muxed by the shapes tool.
ffmpeg -v error -y $(video 1) -c:v libx264 -preset ultrafast -pix_fmt yuv420p -bf 0 \
  -x264-params aud=1 "${exact[@]}" -f h264 "$tmp/v.h264"
ffmpeg -v error -y $(tone 44100 1) -c:a aac -b:a 32k -ac 1 "${exact[@]}" -f adts "$tmp/a.aac"
$shapes psmap "$tmp/v.h264" "$tmp/a.aac" ps2-h264-aac-map.mpg
probe ps2-h264-aac-map.mpg
# H.264 in a program stream without a map: told by its parameter sets. Frames
# larger than a pack, so that each one has its own time stamp.
make ps2-h264-mp2-no-map.mpg $(video 1) $(tone 48000 1) \
  -c:v libx264 -preset ultrafast -qp 8 -pix_fmt yuv420p -c:a mp2 -b:a 64k -ac 1 -f vob

# Languages and subtitles: MP2 in Japanese, E-AC-3 in English, DVB subtitles
# in French (transport stream); PGS in an M2TS; DVD subpictures in a VOB.
$shapes pgs "$tmp/sub.sup"
make ts-mp2-jpn-eac3-eng-dvbsub-fre.ts $(video 1) $(tone 48000 1) $(tone 48000 1) -i "$tmp/sub.sup" \
  -map 0:v -map 1:a -map 2:a -map 3:s -c:v mpeg2video -b:v 150k \
  -c:a:0 mp2 -b:a:0 64k -ac:a:0 1 -c:a:1 eac3 -b:a:1 96k -ac:a:1 2 -c:s dvbsub \
  -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng -metadata:s:s:0 language=fre -f mpegts
make m2ts-mpeg2-mp2-pgs.m2ts $(video 1) $(tone 48000 1) -i "$tmp/sub.sup" \
  -map 0:v -map 1:a -map 2:s -c:v mpeg2video -b:v 150k -c:a mp2 -b:a 64k -ac 1 -c:s copy \
  -metadata:s:a:0 language=deu -f mpegts -mpegts_m2ts_mode 1
make ps2-mpeg2-ac3-dvdsub.vob $(video 1) $(tone 48000 1) -i "$tmp/sub.sup" \
  -map 0:v -map 1:a -map 2:s -c:v mpeg2video -b:v 150k -c:a ac3 -b:a 96k -ac 2 -c:s dvdsub -f vob

# Damaged copies: each new shape cut inside a packet, and the transport
# stream's tables overwritten.
cut ps2-h264-aac-map.mpg truncated-ps2-h264-aac-map.mpg 3001
cut ps2-cut-mid-pack.mpg truncated-ps2-cut-mid-pack.mpg 9001
cut ts-cut-mid-packet.ts truncated-ts-cut-mid-packet.ts 9001
cut m2ts-mpeg2-mp2-pgs.m2ts truncated-m2ts-pgs.m2ts 7001
cut ps2-mpeg2-ac3-dvdsub.vob truncated-ps2-dvdsub.vob 20001
cp ts-mp2-jpn-eac3-eng-dvbsub-fre.ts garbage-ts-pmt-ff.ts
# The PMT follows the PAT in the first packets: overwrite its descriptors.
printf '\xff%.0s' $(seq 1 60) | dd of=garbage-ts-pmt-ff.ts bs=1 seek=$((188 + 20)) conv=notrunc status=none
ffprobe -v error -show_format -show_streams -of flat garbage-ts-pmt-ff.ts > garbage-ts-pmt-ff.ts.ffprobe 2>/dev/null || true

# Broadcast shapes, small: AAC in LATM with the audio 0.5 s late (transport
# stream), AC-3 0.7 s late in a VOB whose system header lists both streams;
# and damaged copies: the system header overwritten, the LATM stream cut.
ffmpeg -v error -y $(video 2) -itsoffset 0.5 $(tone 48000 1.5) -map 0:v -map 1:a -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p -c:a aac -b:a 64k -ac 2 -mpegts_flags latm "${exact[@]}" -f mpegts ts-h264-latm-500ms-late.ts
probe ts-h264-latm-500ms-late.ts
ffmpeg -v error -y $(video 2) -itsoffset 0.7 $(tone 48000 1.3) -map 0:v -map 1:a -c:v mpeg2video -b:v 150k \
  -c:a ac3 -b:a 96k -ac 2 "${exact[@]}" -f vob ps2-mpeg2-ac3-700ms-late.vob
probe ps2-mpeg2-ac3-700ms-late.vob
fill ps2-mpeg2-ac3-700ms-late.vob garbage-ps2-system-header-ff.vob 20 12
cut ts-h264-latm-500ms-late.ts truncated-ts-latm-mid-packet.ts 30001
