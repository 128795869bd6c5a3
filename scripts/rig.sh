#!/usr/bin/env bash
# Source this file: it prepares the Wine rig for the cross build in $1 (a build
# folder) and exports WINEPREFIX, WINEDEBUG and DISPLAY. A fresh prefix is made
# once per build folder; Xvfb and a persistent wineserver are started when not
# running. `rig_stop` ends both.
rig_build=${1:?usage: . scripts/rig.sh BUILD_DIR}
mkdir -p "$rig_build"
rig_build=$(cd "$rig_build" && pwd)
export WINEPREFIX="$rig_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The program's ANSI code page follows the locale: 932 is the one the tool is
# made for. Tests that need another one set it for the child they start.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$rig_build/xvfb.pid"
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      break
    fi
  done
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# One wineserver for the whole test run keeps each Wine start cheap.
wineserver -p >/dev/null 2>&1 || true

rig_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -f "$rig_build/xvfb.pid" ]; then
    kill "$(cat "$rig_build/xvfb.pid")" 2>/dev/null || true
    rm -f "$rig_build/xvfb.pid"
  fi
}
