#!/usr/bin/env bash
# An ID3v2 tag whose picture (about 300 KB) comes before the title, as some
# taggers write it, in an AIFF ID3 chunk and in a WAV id3 chunk, built at
# test time into OUT with the .ffprobe beside each. ffmpeg writes the text
# frames first; the tag of its AIFF is taken and its frames reordered,
# picture first, then put back into the AIFF (without the NAME chunk ffmpeg
# adds, so that the title comes from the tag alone) and spliced into a
# plain WAV.
# Usage: tests/media/large/id3picturefirst.sh OUT
set -euo pipefail
out=${1:?usage: id3picturefirst.sh OUT}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact)
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }
tone=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1")

# A JPEG of noise: about 300 KB that no encoder can squeeze.
ffmpeg -v error -y -f lavfi -i "nullsrc=s=600x450,geq=random(1)*255:random(2)*255:random(3)*255" -frames:v 1 \
  -q:v 2 "$tmp/noise.jpg"
ffmpeg -v error -y "${tone[@]}" -i "$tmp/noise.jpg" -map 0 -map 1 -c:a pcm_s16be -ac 1 -c:v copy \
  -disposition:v attached_pic -write_id3v2 1 "${exact[@]}" -metadata title="Behind the picture" \
  -metadata artist="Café Müller" "$tmp/text-first.aiff"
ffmpeg -v error -y "${tone[@]}" -c:a pcm_s16le -ac 1 "${exact[@]}" -map_metadata -1 "$tmp/plain.wav"

python3 - "$tmp/text-first.aiff" "$tmp/plain.wav" "$out/aiff-id3-picture-before-title.aiff" \
  "$out/wav-id3-picture-before-title.wav" <<'PY'
import struct, sys
aiff, wav, aiff_out, wav_out = sys.argv[1:]

def syncsafe(b):
    return b[0] << 21 | b[1] << 14 | b[2] << 7 | b[3]

def picture_first(tag):
    """The tag with its APIC frames moved before the others (ID3v2.3 or 2.4)."""
    version, size = tag[3], syncsafe(tag[6:10])
    pos, end, pictures, others = 10, 10 + size, [], []
    while pos + 10 <= end and tag[pos] != 0:
        raw = tag[pos + 4:pos + 8]
        n = syncsafe(raw) if version == 4 else struct.unpack(">I", raw)[0]
        frame = tag[pos:pos + 10 + n]
        (pictures if frame[:4] == b"APIC" else others).append(frame)
        pos += 10 + n
    return tag[:10] + b"".join(pictures + others) + tag[pos:end]

def chunks(data, start, big):
    pos = start
    while pos + 8 <= len(data):
        cid, n = data[pos:pos + 4], struct.unpack(">I" if big else "<I", data[pos + 4:pos + 8])[0]
        yield cid, pos, n
        pos += 8 + n + (n & 1)

a = open(aiff, "rb").read()
kept = b""
for cid, pos, n in chunks(a, 12, True):
    whole = a[pos:pos + 8 + n + (n & 1)]
    if cid == b"ID3 ":
        tag = picture_first(whole[8:8 + n])
        assert len(tag) == n and tag[10:14] == b"APIC"
        whole = whole[:8] + tag + whole[8 + n:]
    if cid != b"NAME":
        kept += whole
open(aiff_out, "wb").write(b"FORM" + struct.pack(">I", 4 + len(kept)) + a[8:12] + kept)

w = open(wav, "rb").read()
body = w[12:] + b"id3 " + struct.pack("<I", len(tag)) + tag + b"\0" * (len(tag) & 1)
open(wav_out, "wb").write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)
PY
probe "$out/aiff-id3-picture-before-title.aiff"
probe "$out/wav-id3-picture-before-title.wav"
