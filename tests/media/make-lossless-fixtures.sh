#!/usr/bin/env bash
# Makes the fixtures of the lossless, Musepack, DSD and raw DV formats, and
# stores beside each one what ffprobe reports (<name>.ffprobe) for the
# conformance test. Musepack SV8 comes from mpcenc (Debian's musepack-tools),
# WavPack DSD from wavpack 5 given a DSF or DSDIFF file, raw DV from ffmpeg.
# No Linux encoder writes Monkey's Audio, TAK, Musepack SV7, DSF or DSDIFF:
# tools/lossless_shapes.py writes their headers, seek tables and tags from
# the formats' descriptions, around frames that need not decode.
# Where ffprobe is wrong, <name>.override holds the right fields and why.
# Damaged copies (truncated-*, corrupted-*) check only that analysis
# survives them; their .ffprobe may be empty.
# Usage: tests/media/make-lossless-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh
shapes() { python3 tools/lossless_shapes.py "$@"; probe "${@: -1}"; }

dsdRate="ffprobe gives the DSD rate divided by 8 (the rate of the PCM it decodes to)"

# Monkey's Audio: the 3.98+ descriptor and header with APEv2 tags, and with
# ID3v2 before and ID3v1 after; the older header of 3.97 (its frame length
# implied by the version) and of 3.80 (with seek bits after the seek table).
shapes ape version=3990 level=2000 tags=apev2 ape-399-normal-apev2.ape
shapes ape version=3990 level=4000 rate=96000 channels=1 bits=24 tags=id3v2+id3v1 ape-399-extra-high-24bit-id3.ape
shapes ape version=3970 level=3000 frames=3 final=20000 tags=apev2 ape-397-old-header-high.ape
shapes ape version=3800 level=4000 rate=22050 bits=8 frames=4 final=100 ape-380-old-header-seek-bits.ape

# TAK: STREAMINFO with an APEv2 tag; 96 kHz 24-bit mono with LAST_FRAME.
shapes tak tags=apev2 tak-streaminfo-apev2.tak
shapes tak rate=96000 channels=1 bits=24 samples=480000 framesize=1 lastframe=1 tak-96k-24bit-last-frame.tak

# Musepack SV8 from mpcenc (APEv2 tags), one with ReplayGain from mpcgain and
# one audio frame per packet; SV7 (true gapless) from the shapes tool.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 -c:a pcm_s16le "$tmp/in.wav"
mpcenc --silent --overwrite --artist "Tone Maker" --title "Sine" --album "Fixtures" "$tmp/in.wav" mpc-sv8-apev2.mpc
probe mpc-sv8-apev2.mpc
override mpc-sv8-apev2.mpc "ffprobe counts whole packets of 64 frames (1.67 s here) and drops the last, partial one" \
  format.duration=3.000000
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" -ac 1 -c:a pcm_s16le "$tmp/mono.wav"
mpcenc --silent --overwrite --radio --num_frames 0 "$tmp/mono.wav" mpc-sv8-replaygain-48k-mono.mpc
mpcgain mpc-sv8-replaygain-48k-mono.mpc > /dev/null
probe mpc-sv8-replaygain-48k-mono.mpc
shapes sv7 frames=200 last=1000 tags=apev2 mpc-sv7-gapless-apev2.mpc

# DSF: DSD64 with an ID3v2 tag where the metadata pointer says; DSD128 mono
# whose last block is padded.
shapes dsf tags=id3v2 dsf-dsd64-id3.dsf
override dsf-dsd64-id3.dsf "$dsdRate" streams.stream.0.sample_rate=2822400
shapes dsf rate=5644800 channels=1 samples=300000 dsf-dsd128-mono-padded.dsf
override dsf-dsd128-mono-padded.dsf \
  "$dsdRate; its length counts the zeros that pad the last 4096-byte block and any tag as audio" \
  streams.stream.0.sample_rate=5644800 format.duration=0.053146
# DSDIFF: DSD64 with a comment (COMT) and an ID3 chunk after the sound data
# (which ffprobe does not read); DST-compressed DSD128 with DIIN title and
# artist.
shapes dsdiff comment="Recorded live" tags=id3v2 dff-dsd64-comment-id3.dff
override dff-dsd64-comment-id3.dff "$dsdRate" streams.stream.0.sample_rate=2822400
shapes dsdiff rate=5644800 dst=1 diin=1 samples=451584 dff-dst-dsd128-diin.dff
override dff-dst-dsd128-diin.dff "$dsdRate" streams.stream.0.sample_rate=5644800

# WavPack DSD: wavpack 5 given a DSF (DSD64, with tags) and a DSDIFF (DSD128).
python3 tools/lossless_shapes.py dsf samples=524288 "$tmp/in.dsf"
wavpack -q -y -w "Title=Sine" -w "Artist=Tone Maker" "$tmp/in.dsf" -o wavpack-dsd64.wv 2>/dev/null
probe wavpack-dsd64.wv
override wavpack-dsd64.wv "$dsdRate" streams.stream.0.sample_rate=2822400
python3 tools/lossless_shapes.py dsdiff rate=5644800 samples=524288 "$tmp/in.dff"
wavpack -q -y "$tmp/in.dff" -o wavpack-dsd128.wv 2>/dev/null
probe wavpack-dsd128.wv
override wavpack-dsd128.wv "$dsdRate" streams.stream.0.sample_rate=5644800

# Raw DV: one PAL frame (4:3) and one NTSC frame (16:9), each with 48 kHz
# stereo audio.
dv() {  # dv <name> <size> <rate> <pixel format> <aspect>
  ffmpeg -v error -y -f lavfi -i "testsrc=size=$2:rate=$3" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 0.04 -c:v dvvideo -pix_fmt "$4" -aspect "$5" -c:a pcm_s16le -ac 2 "${exact[@]}" -f dv "$1"
  probe "$1"
}
dv dv-pal-48k.dv 720x576 25 yuv420p 4:3
dv dv-ntsc-16x9-48k.dv 720x480 30000/1001 yuv411p 16:9

# Damaged copies.
cut ape-399-normal-apev2.ape truncated-ape-in-seek-table.ape 80
patch ape-399-normal-apev2.ape corrupted-ape-descriptor-size.ape 8 '\377\377\377\177'
cut tak-streaminfo-apev2.tak truncated-tak-in-streaminfo.tak 12
patch tak-streaminfo-apev2.tak corrupted-tak-streaminfo-crc.tak 10 '\125'
cut mpc-sv8-apev2.mpc truncated-mpc-sv8-mid-audio.mpc 5000
patch mpc-sv8-apev2.mpc corrupted-mpc-sv8-packet-size.mpc 6 '\377\377\377\377\377\377\377\377\177'
cut mpc-sv7-gapless-apev2.mpc truncated-mpc-sv7-header.mpc 20
cut dsf-dsd64-id3.dsf truncated-dsf-mid-data.dsf 30000
patch dsf-dsd64-id3.dsf corrupted-dsf-metadata-pointer.dsf 20 '\377\377\377\377\377\377\377\177'
cut dff-dsd64-comment-id3.dff truncated-dff-in-prop.dff 60
patch dff-dsd64-comment-id3.dff corrupted-dff-chunk-sizes.dff 40 '\177\377\377\377\377\377\377\377'
cut wavpack-dsd64.wv truncated-wavpack-dsd-first-block.wv 200
cut dv-pal-48k.dv truncated-dv-mid-frame.dv 100000
patch dv-pal-48k.dv corrupted-dv-aaux-pack.dv 4323 '\120\377\377\377\377'
