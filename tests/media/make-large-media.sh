#!/usr/bin/env bash
# Builds the large media fixtures at test time into OUT (they are too big to
# commit): runs each tests/media/large/*.sh with OUT as its argument. Every
# script makes its files and the <name>.ffprobe beside each, like the
# make-*-fixtures.sh scripts do for the small ones. A script whose text has
# not changed since its last run is not run again.
# Usage: tests/media/make-large-media.sh OUT
set -euo pipefail
out=${1:?usage: make-large-media.sh OUT}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for script in "$here"/large/*.sh; do
  [ -e "$script" ] || continue
  stamp="$out/$(basename "$script").stamp"
  sum=$(sha256sum "$script" | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then continue; fi
  echo "large media: $(basename "$script")"
  rm -f "$stamp"
  bash "$script" "$out"
  echo "$sum" > "$stamp"
done
