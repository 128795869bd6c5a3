#!/usr/bin/env bash
# Makes the MP4 fixtures whose sample entries cannot hold the truth in their
# header fields, as ffmpeg writes them: FLAC at 96 kHz and ALAC at 192 kHz
# (rate fields of 16 bits: 0 here; dfLa and the ALAC cookie know), AC-3 and
# E-AC-3 5.1 and Opus 5.1 (the entry says two channels or only dac3/dec3/dOps
# tell), mono MP3 (the entry says two channels; its first frame knows), MP2
# at 48 and 24 kHz (the entry's object type says MPEG-1 audio, not its layer
# or version: the first frame knows), and stores beside each one what ffprobe reports (<name>.ffprobe).
# Usage: tests/media/make-mp4-sampleentry-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-0.3}"; }

make mp4-flac-96k-24bit.mp4 $(tone 96000 0.2) -c:a flac -sample_fmt s32 -strict -2
make m4a-alac-192k.m4a $(tone 192000 0.1) -c:a alac -ac 2
make mp4-ac3-5.1.mp4 $(tone 48000) -c:a ac3 -ac 6 -b:a 192k
make mp4-eac3-5.1.mp4 $(tone 48000) -c:a eac3 -ac 6 -b:a 192k
make mp4-opus-5.1.mp4 $(tone 48000) -c:a libopus -ac 6 -b:a 64k
make mp4-mp3-mono.mp4 $(tone 22050) -c:a libmp3lame -ac 1 -b:a 32k
make mp4-mp2.mp4 $(tone 48000 0.1) -c:a mp2 -b:a 64k
make mp4-mp2-24k.mp4 $(tone 24000 0.1) -c:a mp2 -b:a 32k

# Damaged copies: dfLa's STREAMINFO and the ALAC cookie overwritten, the
# cookie's box claiming more than its entry holds.
fill mp4-flac-96k-24bit.mp4 corrupted-mp4-flac-dfla-streaminfo.mp4 5700 24
fill m4a-alac-192k.m4a corrupted-m4a-alac-cookie.m4a 7285 24
patch m4a-alac-192k.m4a corrupted-m4a-alac-cookie-size.m4a 7277 '\177\377\377\377'
