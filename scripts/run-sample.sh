#!/usr/bin/env bash
# Sets up what is missing, builds, and runs quorrinbat.exe under Wine on a
# bundled sample (an MPEG-2 program stream whose audio starts 500 ms late),
# the way a batch file would: prints each box the program shows (pressing OK),
# its standard output, its exit code and the report. Builds the release zip too.
# Usage: scripts/run-sample.sh [MEDIA_FILE [OPTIONS...]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
media=${1:-tests/media/ps2-mp2-audio-500ms-late-bf2.mpg}
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-mpwg2delaymsec -mpeg2delaypts -mpeg2delaysample)

bash scripts/setup.sh
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j2 --target quorrinbat qrn qbrun package_zip

. scripts/rig.sh build/win
trap rig_stop EXIT

# The program and our engine side by side, as a user unpacks them.
run=build/win/sample-run
rm -rf "$run" && mkdir -p "$run"
cp build/win/bin/quorrinbat.exe build/win/bin/qrn.dll "$run/"
cp "$media" "$run/"
name=$(basename "$media")
win() { winepath -w "$1" 2>/dev/null; }

echo "quorrinbat.exe -i \"$name\" ${options[*]}   (in $run)"
wine build/win/bin/qbrun.exe --exe "$(win "$root/$run/quorrinbat.exe")" --dir "$(win "$root/$run")" \
  --report "$(win "$root/$run/quorrinreport.txt")" -- -i "$(win "$root/$run/$name")" "${options[@]}"
echo "release zip: $(ls "$root"/build/win/*.zip 2>/dev/null || echo 'not built')"
