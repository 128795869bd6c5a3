#!/usr/bin/env bash
# Makes the fixtures of tags as real taggers write them (several values of
# one field, dates of ID3v2.2/2.3 in parts), and stores beside each one what
# ffprobe reports (<name>.ffprobe) for the conformance test. The taggers
# (metaflac from flac, vorbiscomment from vorbis-tools, eyeD3, id3v2, and
# python3-mutagen for /usr/bin/python3) are not part of the test machine's
# set-up: the files they made are kept as they are.
# Where ffprobe shows only the first of several values, <name>.override
# holds every value and says why.
# Usage: tests/media/make-tagshapes-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

tone() { ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=$1:duration=${2:-0.5}" -ac 1 "${@:3}" "${exact[@]}"; }
firstOnly="ffprobe shows only the first of the field's values"

# Repeated Vorbis comments: two ARTIST and two GENRE fields (metaflac), two
# ARTIST fields (vorbiscomment).
tone 8000 0.5 -c:a flac "$tmp/t.flac"
metaflac --remove-all-tags --set-tag=TITLE=Duet --set-tag="ARTIST=First Singer" --set-tag="ARTIST=Second Singer" \
  --set-tag=GENRE=Jazz --set-tag=GENRE=Blues "$tmp/t.flac"
metaflac --remove --block-type=PADDING --dont-use-padding "$tmp/t.flac"
cp "$tmp/t.flac" flac-repeated-vorbis-comments.flac
probe flac-repeated-vorbis-comments.flac
tone 8000 0.5 -c:a libvorbis ogg-vorbis-repeated-comments.ogg
vorbiscomment -w -t TITLE=Duet -t "ARTIST=First Singer" -t "ARTIST=Second Singer" ogg-vorbis-repeated-comments.ogg
probe ogg-vorbis-repeated-comments.ogg

# NUL-separated values of ID3v2.4 (TPE1, TCON) and of an APEv2 item, and an
# MP4 item with two data atoms (mutagen).
tone 22050 1 -c:a libmp3lame -b:a 32k -id3v2_version 0 "$tmp/plain.mp3"
tone 8000 0.5 -c:a aac -b:a 16k m4a-item-two-data-atoms.m4a
cp "$tmp/plain.mp3" mp3-id3v24-nul-separated-values.mp3
cp "$tmp/plain.mp3" mp3-apev2-nul-separated-values.mp3
/usr/bin/python3 - <<'PY'
from mutagen.id3 import ID3, TIT2, TPE1, TCON
from mutagen.apev2 import APEv2
from mutagen.mp4 import MP4
t = ID3()
t.add(TIT2(encoding=3, text=["Duet"]))
t.add(TPE1(encoding=3, text=["First Singer", "Second Singer"]))
t.add(TCON(encoding=3, text=["Jazz", "Blues"]))
t.save("mp3-id3v24-nul-separated-values.mp3", v2_version=4, padding=lambda info: 0)
a = APEv2()
a["Title"] = "Duet"
a["Artist"] = ["First Singer", "Second Singer"]
a.save("mp3-apev2-nul-separated-values.mp3")
m = MP4("m4a-item-two-data-atoms.m4a")
m["\xa9nam"] = ["Duet"]
m["\xa9ART"] = ["First Singer", "Second Singer"]
m["\xa9gen"] = ["Jazz", "Blues"]
m.save(padding=lambda info: 0)
PY
for f in mp3-id3v24-nul-separated-values.mp3 mp3-apev2-nul-separated-values.mp3 m4a-item-two-data-atoms.m4a; do
  probe "$f"
done
override mp3-id3v24-nul-separated-values.mp3 "$firstOnly" \
  'format.tags.artist="First Singer; Second Singer"' 'format.tags.genre="Jazz; Blues"'
override m4a-item-two-data-atoms.m4a "$firstOnly" \
  'format.tags.artist="First Singer; Second Singer"' 'format.tags.genre="Jazz; Blues"'

# Dates in parts: eyeD3 writes a recording date to ID3v2.3 as TYER, TDAT
# and TIME; id3v2 writes the three frames as given.
cp "$tmp/plain.mp3" mp3-id3v23-date-eyed3.mp3
eyeD3 -Q --to-v2.3 --title Dated --recording-date 2019-03-15T12:30 mp3-id3v23-date-eyed3.mp3 > /dev/null
probe mp3-id3v23-date-eyed3.mp3
cp "$tmp/plain.mp3" mp3-id3v23-date-id3v2.mp3
id3v2 -t Dated -y 2018 --TDAT 2207 --TIME 0945 mp3-id3v23-date-id3v2.mp3
probe mp3-id3v23-date-id3v2.mp3

# Damaged copies: the repeated comments' count and an ID3v2.4 value cut.
patch flac-repeated-vorbis-comments.flac corrupted-flac-vorbis-comment-count.flac 100 '\377\377\377\177'
cut mp3-id3v24-nul-separated-values.mp3 truncated-mp3-id3v24-in-values.mp3 40
