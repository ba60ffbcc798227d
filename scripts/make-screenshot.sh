#!/usr/bin/env bash
# The README's screenshot: the program's first start on the virtual
# instrument (no settings file yet, English) under Xvfb, at its first window
# size, with 0.5 mS/div and 2 V/div chosen by the keys, the generator's
# 1 kHz sine switched ON, the trigger on and RUN pressed.
#   scripts/make-screenshot.sh [PATH_TO_TOVAN1] [OUT_PNG]
# Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release/src/tovan1}
out=${2:-docs/screenshot.png}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

# No settings file: a first start.
LC_ALL=C LANG=C "$exe" --demo --ini "$work/tovan1.ini" >"$work/app.log" 2>&1 &
app_pid=$!
win=""
until [ -n "$win" ]; do
  kill -0 "$app_pid" || { cat "$work/app.log"; exit 1; }
  win=$(timeout 5 xdotool search --sync --onlyvisible --name 'tovan1' 2>/dev/null | head -1 || true)
done
sleep 2                                   # FPGA load and configuration
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" Right         # 1 mS/div -> 0.5 mS/div
xdotool key --window "$win" Up            # 1 V/div -> 2 V/div
xdotool mousemove --sync $((X + 524)) $((Y + 422)) click 1   # the generator ON
xdotool mousemove --sync $((X + 597)) $((Y + 480)) click 1   # the trigger On
xdotool mousemove --sync $((X + 300)) $((Y + 200))           # away from the buttons
xdotool key --window "$win" space         # RUN
sleep 3                                   # frames
import -window "$win" "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
