#!/usr/bin/env bash
# Source this file: it prepares the Wine rig for the cross build in $1 (a build
# folder) and exports WINEPREFIX, WINEDEBUG and DISPLAY. A fresh prefix is made
# once per build folder; one Xvfb per build folder and a persistent wineserver
# are started when not running. `rig_stop` ends both.
rig_build=${1:?usage: . scripts/rig.sh BUILD_DIR}
mkdir -p "$rig_build"
rig_build=$(cd "$rig_build" && pwd)
export WINEPREFIX="$rig_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The program's ANSI code page follows LC_ALL (LANG alone is not enough): 932
# is the one the tool is made for. Wine gives a child process the code page of
# its parent's locale, so a test that needs another one starts its whole test
# program with another LC_ALL.
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8 2>/dev/null

# Reuse this build folder's Xvfb while it runs, so sourcing the rig again does
# not leave servers behind.
rig_display_file="$rig_build/xvfb.display"
if [ -f "$rig_build/xvfb.pid" ] && kill -0 "$(cat "$rig_build/xvfb.pid")" 2>/dev/null \
   && [ -f "$rig_display_file" ]; then
  export DISPLAY=$(cat "$rig_display_file")
else
  for n in $(seq 91 150); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$rig_build/xvfb.pid"
      echo ":$n" > "$rig_display_file"
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      break
    fi
  done
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null
  wineserver -w
fi
# One wineserver for the whole test run keeps each Wine start cheap. Its first
# program also starts Wine's desktop process, which would keep the output pipes
# of whoever started it open: start it here, with no pipes attached.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

rig_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -f "$rig_build/xvfb.pid" ]; then
    kill "$(cat "$rig_build/xvfb.pid")" 2>/dev/null || true
    rm -f "$rig_build/xvfb.pid" "$rig_display_file"
  fi
}
