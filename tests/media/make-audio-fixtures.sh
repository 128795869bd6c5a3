#!/usr/bin/env bash
# Makes the small audio and AVI fixtures (WAV, RF64, MP3, FLAC, WavPack, Ogg,
# AVI) with Debian's ffmpeg and wavpack, and stores beside each one what
# ffprobe reports (<name>.ffprobe) for the conformance test.
# Damaged copies (truncated-*, garbage-*, corrupted-*) check only that
# analysis survives them; their .ffprobe may be empty.
# Usage: tests/media/make-audio-fixtures.sh   (rewrites the fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

dur=1
tone() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-$dur}"; }

# WAV: plain PCM, WAVE_FORMAT_EXTENSIBLE (ffmpeg uses it above two channels
# or 16 bits), RF64 with its ds64 chunk, and LIST/INFO tags.
make wav-pcm16-mono.wav $(tone 8000) -c:a pcm_s16le -ac 1
make wav-extensible-6ch.wav $(tone 8000) -c:a pcm_s16le -ac 6
make wav-extensible-24bit.wav $(tone 11025) -c:a pcm_s24le -ac 2
make rf64-pcm16-stereo.wav $(tone 8000) -c:a pcm_s16le -ac 2 -rf64 always
make wav-info-tags.wav $(tone 8000) -c:a pcm_u8 -ac 1 -metadata title="Sine" -metadata artist="Tone Maker"

# MP3: CBR without a Xing/Info header (bit-rate estimate), VBR with Xing, and
# one behind an ID3v2 tag; MP2 as an elementary stream.
make mp3-cbr-32k-no-xing.mp3 $(tone 22050 2) -c:a libmp3lame -b:a 32k -ac 1 -write_xing 0
make mp3-vbr-xing.mp3 $(tone 22050 2) -c:a libmp3lame -q:a 7 -ac 2
ffmpeg -v error -y $(tone 22050 2) -c:a libmp3lame -b:a 32k -ac 1 -fflags +bitexact \
  -id3v2_version 3 -metadata title="Sine with ID3v2" -metadata artist="Tone Maker" mp3-id3v2.mp3
probe mp3-id3v2.mp3
make mp2-48k.mp2 $(tone 48000) -c:a mp2 -b:a 64k -ac 1

# FLAC with Vorbis comments (flac writes them even with -map_metadata -1).
ffmpeg -v error -y $(tone 8000) -c:a flac -ac 2 -fflags +bitexact -flags:a +bitexact \
  -metadata title="Sine" -metadata artist="Tone Maker" flac-16bit-tags.flac
probe flac-16bit-tags.flac
# A tag outside ASCII, to show the conversion to the ANSI code page.
ffmpeg -v error -y $(tone 8000) -c:a flac -ac 1 -fflags +bitexact -flags:a +bitexact \
  -metadata title="日本語のタイトル" flac-japanese-title.flac
probe flac-japanese-title.flac
make flac-24bit-mono.flac $(tone 16000) -c:a flac -sample_fmt s32 -bits_per_raw_sample 24 -ac 1

# Ogg: Vorbis and Opus.
make ogg-vorbis.ogg $(tone 22050 2) -c:a libvorbis -q:a 0 -ac 2
make ogg-opus.opus $(tone 48000 2) -c:a libopus -b:a 16k -ac 1

# AVI: MPEG-4 video with MP3 audio, MJPEG with PCM.
video=(-f lavfi -i "testsrc=size=160x120:rate=25:duration=$dur")
make avi-mpeg4-mp3.avi "${video[@]}" $(tone 22050) -c:v mpeg4 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1
make avi-mjpeg-pcm.avi -f lavfi -i "testsrc=size=64x48:rate=10:duration=$dur" $(tone 8000) \
  -c:v mjpeg -q:v 20 -c:a pcm_s16le -ac 1

# WavPack: from a WAV with APEv2 tags; from a pipe, so the first block cannot
# say how long the file is (only the last block can); with an ID3v1 tag.
ffmpeg -v error -y $(tone 8000 2) -c:a pcm_s16le -ac 2 "${exact[@]}" "$tmp/in.wav"
wavpack -q -y -w "Title=Sine" -w "Artist=Tone Maker" -w "Album=Fixtures" "$tmp/in.wav" -o wavpack-apev2.wv
probe wavpack-apev2.wv
ffmpeg -v error -y $(tone 8000 2) -f s16le -ac 1 - \
  | wavpack -q -y --raw-pcm=8000,16,1,le - 2>/dev/null > wavpack-unknown-length.wv
probe wavpack-unknown-length.wv
wavpack -q -y "$tmp/in.wav" -o "$tmp/plain.wv"
{
  cat "$tmp/plain.wv"
  # ID3v1: "TAG", title, artist, album (30 each), year (4), comment (30), genre.
  printf 'TAG%-30s%-30s%-30s%-4s%-30s\377' "Sine" "Tone Maker" "Fixtures" "2026" ""
} > wavpack-id3v1.wv
probe wavpack-id3v1.wv

# Damaged copies.
cut wav-pcm16-mono.wav truncated-wav-mid-data.wav 5000
cut wav-pcm16-mono.wav truncated-wav-in-fmt.wav 30
cut rf64-pcm16-stereo.wav truncated-rf64-in-ds64.wav 24
cut flac-16bit-tags.flac truncated-flac-streaminfo.flac 20
cut ogg-vorbis.ogg truncated-ogg-first-page.ogg 40
cut wavpack-apev2.wv truncated-wavpack-first-block.wv 100
cut avi-mpeg4-mp3.avi truncated-avi-in-hdrl.avi 300
cut mp3-vbr-xing.mp3 truncated-mp3-first-frame.mp3 60
fill avi-mpeg4-mp3.avi garbage-avi-headers-ff.avi 12 400
fill mp3-cbr-32k-no-xing.mp3 garbage-mp3-middle-ff.mp3 1000 3000
fill wavpack-apev2.wv garbage-wavpack-tail-ff.wv "$(( $(stat -c %s wavpack-apev2.wv) - 60 ))" 60
fill ogg-opus.opus garbage-ogg-second-page-ff.opus 60 200
