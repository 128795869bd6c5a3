#!/usr/bin/env bash
# Makes the fixtures of MP4 and MOV as GStreamer's muxers write them, and
# stores beside each one what ffprobe reports (<name>.ffprobe) for the
# conformance test: a stream's tags in its own track (trak/udta/meta/ilst,
# mp4mux), and a fragmented movie (qtmux with fragment-duration). GStreamer
# (gstreamer1.0-tools, -plugins-good) is not part of the test machine's
# set-up: the files it made are kept as they are.
# Usage: tests/media/make-gstreamer-fixtures.sh   (rewrites these fixtures in place)
set -euo pipefail
cd "$(dirname "$0")"
source ./fixture-tools.sh

# Stream tags (taginject) go to the track's ilst; the movie's ilst is empty.
gst-launch-1.0 -q audiotestsrc num-buffers=20 samplesperbuffer=1152 ! audio/x-raw,rate=22050,channels=1 \
  ! taginject tags="title=Tone,artist=Maker,album=Fixtures" ! audioconvert ! lamemp3enc bitrate=32 \
  ! mp4mux ! filesink location=mp4-gstreamer-track-tags.mp4
probe mp4-gstreamer-track-tags.mp4

# Fragments of 200 ms, each sample's duration in its run; the moov's trex
# gives no default.
gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,width=32,height=24,framerate=10/1 ! jpegenc quality=10 \
  ! qtmux fragment-duration=200 ! filesink location=mov-gstreamer-fragmented.mov
probe mov-gstreamer-fragmented.mov

# Damaged copies: the track's ilst item sizes overwritten, the fragments cut.
fill mp4-gstreamer-track-tags.mp4 corrupted-mp4-gstreamer-track-ilst.mp4 5259 12
cut mov-gstreamer-fragmented.mov truncated-mov-gstreamer-second-fragment.mov 4000
