#!/usr/bin/env bash
# Makes the small AIFF, AIFF-C, CAF and Sun AU fixtures with Debian's ffmpeg,
# and stores beside each one what ffprobe reports (<name>.ffprobe) for the
# conformance test. Tags hold a Japanese and a Latin-1 accented value.
# Damaged copies (truncated-*, garbage-*) check only that analysis survives
# them; their .ffprobe may be empty.
# Usage: tests/media/make-aiffcafau-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-1}"; }
exact=(-fflags +bitexact -flags:a +bitexact)  # the tags are part of these fixtures
tags=(-metadata "title=日本語のタイトル" -metadata "artist=Café Müller" -metadata album=Fixtures)

stream() {  # stream <name> <format> <ffmpeg args...>: written to a pipe, sizes unknown
  local name=$1 format=$2; shift 2
  ffmpeg -v error -y "$@" "${exact[@]}" -f "$format" - > "$name"
  probe "$name"
}

# AIFF: the tags in an ID3v2 chunk (after the sound data) and in NAME/ANNO
# chunks; NAME and AUTH alone (ffmpeg writes author to AUTH).
make aiff-pcm16-id3-tags.aiff $(tone 8000) -c:a pcm_s16be -ac 1 -write_id3v2 1 "${tags[@]}" \
  -metadata comment="An annotation"
make aiff-pcm24-name-auth.aiff $(tone 11025 0.5) -c:a pcm_s24be -ac 2 -metadata "title=Été à Paris" \
  -metadata "author=Café Müller"
# AIFF-C: float, A-law, little-endian PCM ('sowt'), IMA ADPCM in packets.
make aifc-float32.aifc $(tone 8000 0.5) -c:a pcm_f32be -ac 2
make aifc-alaw.aifc $(tone 8000) -c:a pcm_alaw -ac 1
make aifc-sowt.aifc $(tone 8000 0.5) -c:a pcm_s16le -ac 1
make aifc-ima4.aifc $(tone 8000) -c:a adpcm_ima_qt -ac 2

# CAF: ALAC with its packet table after the data and an info chunk; PCM and
# float; mu-law; PCM written to a pipe (data size -1: to the end of the file).
make caf-alac-info-tags.caf $(tone 44100) -c:a alac -ac 2 "${tags[@]}"
make caf-pcm16.caf $(tone 8000) -c:a pcm_s16le -ac 1
make caf-float32.caf $(tone 8000 0.5) -c:a pcm_f32le -ac 1
make caf-mulaw.caf $(tone 8000) -c:a pcm_mulaw -ac 1
stream caf-pcm24-streamed.caf caf $(tone 8000 0.5) -c:a pcm_s24be -ac 2

# Sun AU: mu-law with the tags in its annotation; A-law; 16-bit PCM written
# to a pipe (data size unknown).
make au-mulaw-tags.au $(tone 8000) -c:a pcm_mulaw -ac 1 "${tags[@]}"
make au-alaw.au $(tone 8000) -c:a pcm_alaw -ac 1
stream au-pcm16-streamed.au au $(tone 8000) -c:a pcm_s16be -ac 2

# Damaged copies.
cut aiff-pcm16-id3-tags.aiff truncated-aiff-in-comm.aiff 80
cut aiff-pcm16-id3-tags.aiff truncated-aiff-mid-ssnd.aiff 9000
cut aifc-ima4.aifc truncated-aifc-mid-ssnd.aifc 5000
cut caf-alac-info-tags.caf truncated-caf-in-desc.caf 30
cut caf-alac-info-tags.caf truncated-caf-mid-data.caf 9000
cut au-mulaw-tags.au truncated-au-in-annotation.au 40
cut au-alaw.au truncated-au-mid-data.au 3000
fill aifc-alaw.aifc garbage-aifc-comm-ff.aifc 36 16
fill caf-alac-info-tags.caf garbage-caf-chunk-sizes-ff.caf 12 8
fill caf-alac-info-tags.caf garbage-caf-info-ff.caf 150 40
fill au-mulaw-tags.au garbage-au-header-ff.au 4 8
