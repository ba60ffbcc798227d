#!/usr/bin/env bash
# The user manual's screenshots, made from the program on the virtual
# instrument under Xvfb, in each language:
#   scripts/manual-shots.sh [PATH_TO_TOVAN1]
# writes docs/manual/images/<en|ru>/{main-window,fft-measure}.png.
# Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh installs them). The
# waits are for the picture to settle; this is a tool, not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release/src/tovan1}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
stop_app() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  app_pid=""
}
cleanup() {
  stop_app
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

for lang in en ru; do
  out=docs/manual/images/$lang
  mkdir -p "$out"
  russian=0
  [ "$lang" = ru ] && russian=1
  printf '[Common]\nRussian=%s\n' "$russian" >"$work/tovan1.ini"
  "$exe" --demo --ini "$work/tovan1.ini" >"$work/app.log" 2>&1 &
  app_pid=$!
  win=""
  until [ -n "$win" ]; do
    kill -0 "$app_pid" || { cat "$work/app.log"; exit 1; }
    win=$(timeout 5 xdotool search --sync --onlyvisible --name 'tovan1' 2>/dev/null | head -1 || true)
  done
  xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1280 800
  sleep 1   # the layout of the new size
  # The generator's ON button, where it sits in that size (bottom right,
  # left of the scope panel; the same in both languages).
  xdotool mousemove --sync --window "$win" 1068 698 click 1
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --window "$win" space   # RUN
  sleep 3
  import -window "$win" "$out/main-window.png"
  xdotool key --window "$win" ctrl+m ctrl+f   # Measure, FFT
  sleep 2
  import -window "$win" "$out/fft-measure.png"
  xdotool key --window "$win" ctrl+f ctrl+m
  stop_app
  echo "$out: $(ls "$out" | tr '\n' ' ')"
done
