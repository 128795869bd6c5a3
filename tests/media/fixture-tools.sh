# Sourced by the make-*-fixtures.sh scripts, in the fixtures folder. Each
# script may set `exact` again after sourcing: the ffmpeg output options that
# make its files the same on every run.

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
exact=(-fflags +bitexact -flags:a +bitexact -flags:v +bitexact -map_metadata -1)

# What ffprobe reports, stored beside the file for the conformance test; a
# damaged copy may leave it empty.
probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe" 2>/dev/null || true; }

make() {  # make <name> <ffmpeg args...>
  local name=$1; shift
  ffmpeg -v error -y "$@" "${exact[@]}" "$name"
  probe "$name"
}

cut() {  # cut <from> <to> <bytes>: the first bytes only
  head -c "$3" "$1" > "$2"
  probe "$2"
}

fill() {  # fill <from> <to> <offset> <bytes>: overwrite a range with 0xFF
  cp "$1" "$2"
  head -c "$4" /dev/zero | tr '\0' '\377' | dd of="$2" bs=1 seek="$3" conv=notrunc status=none
  probe "$2"
}

patch() {  # patch <from> <to> <offset> <printf bytes>
  cp "$1" "$2"
  printf "$4" | dd of="$2" bs=1 seek="$3" conv=notrunc status=none
  probe "$2"
}

byte() { printf "\\x$(printf %02x $(($1 & 255)))"; }
le32() { byte $1; byte $(($1 >> 8)); byte $(($1 >> 16)); byte $(($1 >> 24)); }
be32() { byte $(($1 >> 24)); byte $(($1 >> 16)); byte $(($1 >> 8)); byte $1; }

# Where ffprobe is plainly wrong about a fixture: the fields the conformance
# test takes instead of its, after a comment saying why.
override() {  # override <name> <why> <field=value...>
  local name=$1 why=$2; shift 2
  { echo "# $why"; printf '%s\n' "$@"; } > "$name.override"
}
