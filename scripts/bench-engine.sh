#!/usr/bin/env bash
# Benchmarks the native engine core (qrnprobe) against
# `ffprobe -v error -show_format -show_streams` on the same files, side by side
# in one hyperfine run, and prints the time ratios and the bytes qrnprobe read.
# Files (made in /tmp/qrn-bench, reused when present):
#   1 MB and 1 GB WAV (the 1 GB one sparse: header, then zeros);
#   1 MB and 1 GB MPEG-2 program stream (the 1 GB one: the 1 MB stream's
#   head, a sparse zero middle, and its last 256 KiB at the end).
# Usage: scripts/bench-engine.sh [RUNS]   (default 30)
set -euo pipefail
runs=${1:-30}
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

files=(1m.wav 1g.wav 1m.mpg 1g.mpg)
args=()
for f in "${files[@]}"; do
  args+=(-n "qrnprobe $f" "$probe $dir/$f")
  args+=(-n "ffprobe $f" "ffprobe -v error -show_format -show_streams $dir/$f")
done
hyperfine -N --warmup 3 --runs "$runs" --export-json "$dir/bench.json" "${args[@]}" >/dev/null

echo "file      size        qrnprobe     ffprobe      ratio   bytes read by qrnprobe"
for f in "${files[@]}"; do
  read_bytes=$("$probe" -s "$dir/$f" 2>&1 >/dev/null | sed -n 's/.*: \([0-9]*\) bytes read.*/\1/p')
  python3 - "$dir/bench.json" "$f" "$(stat -c %s "$dir/$f")" "$read_bytes" <<'PY'
import json, sys
path, name, size, read = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
res = {r["command"]: r["mean"] for r in json.load(open(path))["results"]}
q, f = res["qrnprobe " + name], res["ffprobe " + name]
print(f"{name:8s} {size:>11d}  {q*1000:8.2f} ms  {f*1000:8.2f} ms  {q/f:6.3f}   {read}")
PY
done
echo "(ratio = qrnprobe time / ffprobe time; the read budget is 1048576 bytes)"
