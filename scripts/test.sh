#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test:
#  1. the native build of the engine core: its tests and a short fuzz run;
#  2. the 32-bit Windows build: unit tests, the harness's self-test and the
#     end-to-end tests that drive quorrinbat.exe under Wine and Xvfb.
# Usage: scripts/test.sh [FUZZ_SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${1:-60}

bash scripts/setup.sh

status=0
echo "== native engine core"
bash scripts/test-native.sh "$fuzz_seconds" || status=1

echo "== Windows build under Wine"
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j2
. scripts/rig.sh build/win
trap rig_stop EXIT
(cd build/win && ctest --output-on-failure --timeout 900) || status=1
exit $status
