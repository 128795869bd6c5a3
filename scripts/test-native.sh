#!/usr/bin/env bash
# The native half of the test command: builds the engine core and its tests
# in build/native, runs them with ctest, then a short fuzz run.
# Usage: scripts/test-native.sh [FUZZ_SECONDS]   (default 60; 0 skips fuzzing)
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/native

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2
(cd "$build" && ctest --output-on-failure -j2)
if [ "$seconds" -gt 0 ]; then
  "$root/scripts/fuzz-engine.sh" "$seconds"
fi
