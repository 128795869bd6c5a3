#!/usr/bin/env bash
# Broadcast-rate MPEG recordings for the conformance test, built at test time
# (megabytes each): DVD-rate program streams (6-9 Mb/s: MPEG-2 with MP2, AC-3
# and LPCM) and HDTV-rate transport streams (12-20 Mb/s: MPEG-2 and H.264
# with MP2, AC-3, AAC in ADTS and in LATM; M2TS too), whose audio starts 0.3 s
# to 2 s after the video, and two whose video starts after the audio. The
# MPEG-2 ones with MP2 audio have a <name>.delay beside them, from ffprobe's
# start time stamps.
# Usage: tests/media/large/broadcast.sh OUT
set -euo pipefail
out=${1:?usage: broadcast.sh OUT}
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
# Noise keeps the encoders at their full bit rates.
sd() { echo -f lavfi -i "testsrc=size=720x576:rate=25:duration=$1,noise=alls=20:allf=t"; }
hd() { echo -f lavfi -i "testsrc=size=1280x720:rate=25:duration=$1,noise=alls=20:allf=t"; }
tone() { echo -itsoffset "$1" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2"; }
late() { echo -itsoffset "$1"; }
mpeg2() { echo -c:v mpeg2video -b:v "$1" -maxrate "$1" -minrate "$1" -bufsize 1835k -g 15 -bf 2; }
h264() { echo -c:v libx264 -preset ultrafast -pix_fmt yuv420p -b:v "$1" -maxrate "$1" -bufsize 4M -g 50; }

probe() { ffprobe -v error -show_format -show_streams -of flat "$1" > "$1.ffprobe"; }

# The delay lines the flags must print: the audio's first time stamp minus
# the video's earliest, in ms (rounded), 90 kHz ticks and samples (truncated).
delay() {
  python3 - "$1" <<'PY'
import subprocess, sys
path = sys.argv[1]
rows = subprocess.check_output(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,start_pts,sample_rate",
                                "-of", "csv=p=0", path], text=True).split()
video = next(int(r.split(",")[1]) for r in rows if r.startswith("video"))
audio = next(r.split(",") for r in rows if r.startswith("audio"))
ticks = int(audio[2]) - video
rate = int(audio[1])
ms = (abs(ticks) + 45) // 90 * (1 if ticks >= 0 else -1)
samples = abs(ticks) * rate // 90000 * (1 if ticks >= 0 else -1)
with open(path + ".delay", "w") as f:
    f.write(f"ms={ms}\npts={ticks}\nsamples={samples}\n")
PY
}

make() {  # make <name> <ffmpeg args...>
  local name=$1; shift
  ffmpeg -v error -y "$@" "${exact[@]}" "$out/$name"
  probe "$out/$name"
}

# DVD-rate program streams.
make bc-ps-mpeg2-8m-mp2-late1200.vob $(sd 6) $(tone 1.2 4) -map 0:v -map 1:a $(mpeg2 8M) \
  -c:a mp2 -b:a 192k -f vob
delay "$out/bc-ps-mpeg2-8m-mp2-late1200.vob"
make bc-ps-mpeg2-7m-ac3-late800.vob $(sd 6) $(tone 0.8 4) -map 0:v -map 1:a $(mpeg2 7M) \
  -c:a ac3 -b:a 192k -f vob
make bc-ps-mpeg2-6m-lpcm-late400.vob $(sd 6) $(tone 0.4 4) -map 0:v -map 1:a $(mpeg2 6M) \
  -c:a pcm_s16be -f vob
make bc-ps-mpeg2-9m-mp2-late300.mpg $(sd 6) $(tone 0.3 4) -map 0:v -map 1:a $(mpeg2 9M) \
  -c:a mp2 -b:a 192k -f vob
delay "$out/bc-ps-mpeg2-9m-mp2-late300.mpg"
# The video 0.8 s late: the scan waits for its first group of pictures.
# (Passthrough, or the muxer fills the gap with copies of the first picture.)
make bc-ps-mpeg2-8m-mp2-videolate800.vob $(late 0.8) $(sd 5) $(tone 0 6) -map 0:v -map 1:a $(mpeg2 8M) \
  -fps_mode:v passthrough -c:a mp2 -b:a 192k -f vob
delay "$out/bc-ps-mpeg2-8m-mp2-videolate800.vob"

# HDTV-rate transport streams.
make bc-ts-mpeg2-15m-mp2-late1500.ts $(sd 6) $(tone 1.5 4) -map 0:v -map 1:a $(mpeg2 15M) \
  -c:a mp2 -b:a 192k -muxrate 16M -f mpegts
delay "$out/bc-ts-mpeg2-15m-mp2-late1500.ts"
make bc-ts-mpeg2-15m-mp2-videolate1200.ts $(late 1.2) $(sd 5) $(tone 0 6) -map 0:v -map 1:a $(mpeg2 15M) \
  -c:a mp2 -b:a 192k -muxrate 16M -f mpegts
delay "$out/bc-ts-mpeg2-15m-mp2-videolate1200.ts"
make bc-ts-h264-14m-aac-ac3-late2000.ts $(hd 6) $(tone 2 4) -map 0:v -map 1:a -map 1:a $(h264 14M) \
  -c:a:0 aac -c:a:1 ac3 -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng -f mpegts
make bc-ts-h264-12m-latm-late600.ts $(hd 6) $(tone 0.6 4) -map 0:v -map 1:a $(h264 12M) \
  -c:a aac -mpegts_flags latm -f mpegts
make bc-m2ts-h264-18m-ac3-late300.m2ts $(hd 6) $(tone 0.3 4) -map 0:v -map 1:a $(h264 18M) \
  -c:a ac3 -mpegts_m2ts_mode 1 -f mpegts
make bc-m2ts-mpeg2-20m-mp2-late1000.m2ts $(sd 6) $(tone 1 4) -map 0:v -map 1:a $(mpeg2 20M) \
  -c:a mp2 -b:a 192k -mpegts_m2ts_mode 1 -f mpegts
delay "$out/bc-m2ts-mpeg2-20m-mp2-late1000.m2ts"
