#!/usr/bin/env bash
# What a run of quorrinbat.exe costs: the whole-process time of analysing a
# 1 GB media file with our engine, side by side with an empty GUI program of
# the same toolchain and link flags, both under the same Wine rig. Prints the
# ratio (target: 1.25 or less) and the shipped sizes. A second baseline, a
# program that makes one hidden window, shows how much of the difference is
# Wine's user32 start rather than our code.
# The machine drifts, and a command run right after another one runs faster:
# so the time is taken in BENCH_ROUNDS hyperfine rounds, the order of the
# commands turned round each round, and the ratio quoted is the median of
# the rounds' ratios of medians.
# Usage: scripts/bench-run.sh [BUILD_DIR]   (default build/win; BENCH_RUNS=10
#        runs a command a round, BENCH_ROUNDS=6)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win}
runs=${BENCH_RUNS:-10}
rounds=${BENCH_ROUNDS:-6}
# Beyond this the ratio stops being "a process start and a little work".
target=1.25
gigabyte=$((1024 * 1024 * 1024))

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$build" -j2 --target package_zip emptygui emptywindow >/dev/null

. scripts/rig.sh "$build"
work="$WINEPREFIX/drive_c/qbbench-$$"
trap 'rm -rf "$work"; rig_stop' EXIT
# No display: a box could only block the measurement, and none is expected.
unset DISPLAY

# The shipped binaries, as the zip holds them, beside the baseline.
mkdir -p "$work"
cp "$build/packaging/stage/quorrinbat.exe" "$build/packaging/stage/qrn.dll" \
   "$build/bin/emptygui.exe" "$build/bin/emptywindow.exe" "$work/"

# 1 GB: a real MPEG-2 program stream (video and MP2 audio that starts late)
# followed by a sparse run of zeros, so the engine meets the size of a real
# recording: its headers at the front, its end 1 GB away.
media="$work/large recording.mpg"
cp tests/media/ps2-mp2-audio-500ms-late-bf2.mpg "$media"
truncate -s "$gigabyte" "$media"
winMedia='C:\qbbench-'$$'\large recording.mpg'
winReport='C:\qbbench-'$$'\quorrinreport.txt'
report="$work/quorrinreport.txt"

run=(wine "$work/quorrinbat.exe" -i "$winMedia" -mpwg2delaymsec)
empty=(wine "$work/emptygui.exe")
window=(wine "$work/emptywindow.exe")

# The measured run must be a successful one: exit 0 and a full report.
status=0
(cd "$work" && "${run[@]}" >/dev/null) || status=$?
if [ "$status" -ne 0 ] || ! head -1 "$report" | grep -q '^large recording.mpg' ||
   ! tail -1 "$report" | grep -q '^quorrin DLL '; then
  echo "bench-run: the run failed (exit $status) or wrote no report ($winReport)" >&2
  exit 1
fi
echo "report of the measured run:"
sed 's/^/  | /' "$report" | tr -d '\r'

names=("empty GUI program" "one hidden window" "quorrinbat.exe, 1 GB MPEG-2 PS")
commands=("$(printf '%q ' "${empty[@]}")" "$(printf '%q ' "${window[@]}")" "$(printf '%q ' "${run[@]}")")
jsons=()
for round in $(seq "$rounds"); do
  json="$work/times-$round.json"
  order=(0 1 2)
  if [ $((round % 2)) -eq 0 ]; then order=(2 1 0); fi
  args=()
  for i in "${order[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$json" "${args[@]}" >/dev/null
  jsons+=("$json")
done

python3 - "$target" "$work" "${jsons[@]}" <<'EOF'
import json, os, statistics, sys
target = float(sys.argv[1])
work = sys.argv[2]
rounds = [{r["command"]: r["median"] for r in json.load(open(path))["results"]} for path in sys.argv[3:]]
empty, window, run = "empty GUI program", "one hidden window", "quorrinbat.exe, 1 GB MPEG-2 PS"
for name in (empty, window, run):
    medians = [r[name] * 1000 for r in rounds]
    print(f"{name:32} median {statistics.median(medians):7.1f} ms  "
          f"(rounds {min(medians):.1f} to {max(medians):.1f} ms)")
ratios = [r[run] / r[empty] for r in rounds]
ratio = statistics.median(ratios)
verdict = "within" if ratio <= target else "OVER"
print(f"ratio quorrinbat / empty GUI program: {ratio:.3f} (rounds {min(ratios):.3f} to {max(ratios):.3f}; "
      f"{verdict} the target of {target})")
print(f"ratio quorrinbat / one hidden window: {statistics.median(r[run] / r[window] for r in rounds):.3f}")
for name in ("quorrinbat.exe", "qrn.dll", "emptygui.exe", "emptywindow.exe"):
    print(f"size of {name}: {os.path.getsize(os.path.join(work, name))} bytes")
EOF
