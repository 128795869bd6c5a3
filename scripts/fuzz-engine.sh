#!/usr/bin/env bash
# Builds the engine core's libFuzzer target (clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, runs the core tests in that
# build, then runs the fuzz target for SECONDS
# (default 60), seeded with tests/media. A crashing input is left in
# build/fuzz/artifacts/; copy it to tests/media/crash-<what>.<ext> (with an
# empty .ffprobe beside it) so the core tests keep it.
# Usage: scripts/fuzz-engine.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DQRN_FUZZ=ON >/dev/null
cmake --build "$build" -j2 --target qrn_fuzz enginecore_tests

# The core tests once more, under the sanitizers.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$build/bin/enginecore_tests" --gtest_brief=1

# The corpus grows in the build folder; the fixtures stay untouched.
corpus=$build/corpus
mkdir -p "$corpus" "$build/artifacts"
find "$root/tests/media" -type f ! -name '*.ffprobe' ! -name '*.delay' ! -name '*.override' ! -name '*.sh' -exec cp -n {} "$corpus/" \;

# -max_len covers the head windows of the small fixtures; the reads past it are
# covered by the core tests on spliced gigabyte files.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
ASAN_OPTIONS=detect_leaks=1 \
  "$build/bin/qrn_fuzz" "$corpus" -max_total_time="$seconds" -max_len=262144 -timeout=10 \
  -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/artifacts/" 2>&1 | tail -n 15
