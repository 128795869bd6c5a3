#!/usr/bin/env bash
# Benchmarks the native engine core (qrnprobe) against
# `ffprobe -v error -show_format -show_streams` on the same files, file by
# file: the time of each (one hyperfine run, side by side), their ratio, and
# the bytes each reads (qrnprobe's own count; ffprobe's from its debug
# statistics). Then the median and the largest of our bytes read over the
# files larger than 1 MiB.
# Files (made in /tmp/qrn-bench, reused when present):
#   1 MB and 1 GB WAV (the 1 GB one sparse: header, then zeros);
#   1 MB and 1 GB MPEG-2 program stream (the 1 GB one: the 1 MB stream's
#   head, a sparse zero middle, and its last 256 KiB at the end);
#   a 15 Mb/s transport stream of 14 s whose PMT declares an MP2 audio
#   stream that carries no data (what a silent declared stream costs: the
#   head scan waits 10 s of clock for it);
#   the large fixtures of the conformance test (tests/media/large/*.sh),
#   among them the broadcast-rate program and transport streams.
# Usage: scripts/bench-engine.sh [RUNS]   (default 10)
set -euo pipefail
runs=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
dir=/tmp/qrn-bench
mkdir -p "$dir"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target qrnprobe >/dev/null
probe=$build/bin/qrnprobe

gib=$((1024 * 1024 * 1024))
if [ ! -f "$dir/1g.mpg" ]; then
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=65" \
    -c:a pcm_s16le -ac 1 "$dir/1m.wav"
  # A WAV header claiming 1 GiB of data, then a sparse file of that size.
  python3 - "$dir/1g.wav" "$gib" <<'PY'
import struct, sys
path, size = sys.argv[1], int(sys.argv[2])
data = size - 44
hdr = b"RIFF" + struct.pack("<I", size - 8) + b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, 48000, 192000, 4, 16)
hdr += b"data" + struct.pack("<I", data)
with open(path, "wb") as f:
    f.write(hdr)
    f.truncate(size)
PY
  ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -c:v mpeg2video -b:v 300k -c:a mp2 -b:a 64k -f vob -fs 1048576 "$dir/1m.mpg"
  head -c 524288 "$dir/1m.mpg" > "$dir/1g.mpg"
  truncate -s $((gib - 262144)) "$dir/1g.mpg"
  tail -c 262144 "$dir/1m.mpg" >> "$dir/1g.mpg"
fi
if [ ! -f "$dir/ts-silent-audio.ts" ]; then
  ffmpeg -v error -y -f lavfi -i "testsrc=size=720x576:rate=25:duration=14,noise=alls=20:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=14" -c:v mpeg2video -b:v 15M -maxrate 15M \
    -minrate 15M -bufsize 4M -c:a mp2 -muxrate 16M -f mpegts "$dir/ts-audio.ts"
  # The audio's packets (ffmpeg's PID 0x101) become null packets: the PMT
  # still declares the stream, which now carries nothing.
  python3 - "$dir/ts-audio.ts" "$dir/ts-silent-audio.ts" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for i in range(0, len(data) - 187, 188):
    if data[i] == 0x47 and ((data[i + 1] & 0x1F) << 8 | data[i + 2]) == 0x101:
        data[i + 1] = (data[i + 1] & 0xE0) | 0x1F
        data[i + 2] = 0xFF
open(sys.argv[2], "wb").write(data)
PY
fi
bash "$root/tests/media/make-large-media.sh" "$dir/large" > "$dir/large.log" 2>&1

files=("$dir/1m.wav" "$dir/1g.wav" "$dir/1m.mpg" "$dir/1g.mpg" "$dir/ts-silent-audio.ts")
while IFS= read -r f; do files+=("$f"); done < <(
  find "$dir/large" -type f ! -name '*.ffprobe' ! -name '*.stamp' ! -name '*.delay' ! -name '*.override' | sort)

args=()
for f in "${files[@]}"; do
  name=$(basename "$f")
  args+=(-n "qrnprobe $name" "$probe $f")
  args+=(-n "ffprobe $name" "ffprobe -v error -show_format -show_streams $f")
done
hyperfine -N --warmup 1 --runs "$runs" --export-json "$dir/bench.json" "${args[@]}" >/dev/null

table=$dir/bytes.tsv
: > "$table"
for f in "${files[@]}"; do
  ours=$("$probe" -s "$f" 2>&1 >/dev/null | sed -n 's/.*: \([0-9]*\) bytes read.*/\1/p')
  # ffprobe reports what each of its inputs read when it closes them.
  theirs=$(ffprobe -v debug -show_format -show_streams "$f" 2>&1 >/dev/null |
           sed -n 's/.*Statistics: \([0-9]*\) bytes read.*/\1/p' | awk '{s += $1} END {print s + 0}')
  printf '%s\t%s\t%s\t%s\n' "$(basename "$f")" "$(stat -c %s "$f")" "$ours" "$theirs" >> "$table"
done

python3 - "$dir/bench.json" "$table" <<'PY'
import json, statistics, sys
times = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[2])]
print(f"{'file':44s} {'size':>12s} {'qrnprobe':>10s} {'ffprobe':>10s} {'ratio':>6s} "
      f"{'read by us':>11s} {'by ffprobe':>11s}")
large = []
for name, size, ours, theirs in rows:
    q, f = times["qrnprobe " + name], times["ffprobe " + name]
    print(f"{name[:44]:44s} {int(size):12d} {q*1000:7.2f} ms {f*1000:7.2f} ms {q/f:6.3f} "
          f"{int(ours):11d} {int(theirs):11d}")
    if int(size) > 1024 * 1024 and not name.startswith("ts-silent"):
        large.append(int(ours))
if large:
    print(f"files over 1 MiB: {len(large)}; bytes we read: median {statistics.median(large):.0f}, "
          f"largest {max(large)} (targets: 65536 and 1048576)")
print("(times are medians; ratio = qrnprobe time / ffprobe time)")
PY
