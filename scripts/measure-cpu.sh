#!/usr/bin/env bash
# Processor time of the program on the virtual instrument, in a 1920 x 1200
# window under Xvfb, in all and per thread.
#   scripts/measure-cpu.sh [PATH_TO_TOVAN1] [SECONDS] [SCREENSHOT]
# Environment:
#   TIME_DIV  the time/div key of the settings file (default 10uS; 50nS is
#             the link's full rate with the most frames)
#   POINTS    record length: 1000 (default), 2500, 5000 or 8000
#   GEN       1: the generator on (its output looped back to the input)
#   RUN       0: leave the scope stopped (default 1: RUN pressed)
#   PEAK      1: peak-detect sampling
# The external-trigger trace and the sampling row (FPS and Lost) are shown.
# Waits for the first frames, then reads utime + stime of the program, of
# each of its threads and of the X server from /proc over SECONDS (default
# 10). SCREENSHOT (optional) keeps a picture of the screen at the end, to
# read FPS and Lost from.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release/src/tovan1}
secs=${2:-10}
shot=${3:-}
time_div=${TIME_DIV:-10uS}
points=${POINTS:-1000}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

printf '[Common]\nRussian=0\nSmpl_Info=1\nExtTrig=1\nSmpl_N_%s=1\n[Scope]\n%s=1\n' \
  "$points" "$time_div" > "$work/tovan1.ini"
if [ "${PEAK:-0}" = 1 ]; then printf '[Common]\nSmplNormal=0\nSmplPeakDet=1\n' >> "$work/tovan1.ini"; fi
"$exe" --demo --ini "$work/tovan1.ini" >"$work/app.log" 2>&1 &
app_pid=$!
win=""
until [ -n "$win" ]; do
  kill -0 "$app_pid" || { cat "$work/app.log"; exit 1; }
  win=$(timeout 5 xdotool search --sync --onlyvisible --name 'tovan1' 2>/dev/null | head -1 || true)
done
if [ "${GEN:-0}" = 1 ]; then
  # The generator's ON button, where it sits in the window's first size.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --sync $((X + 524)) $((Y + 422)) click 1
fi
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1920 1200
xdotool windowfocus --sync "$win" 2>/dev/null || true
if [ "${RUN:-1}" = 1 ]; then
  xdotool key --window "$win" space   # RUN
fi
sleep 3                             # FPGA load, configuration, first frames

echo "program pid $app_pid, X server pid $xvfb_pid; $time_div, $points points, generator ${GEN:-0}, run ${RUN:-1}"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# One line per thread: id, name, ticks (the name may hold spaces).
threads() {
  for t in /proc/"$app_pid"/task/*; do
    printf '%s %s %s\n' "${t##*/}" "$(tr ' ' '_' <"$t/comm")" "$(sed 's/^.*) //' "$t/stat" | awk '{print $12 + $13}')"
  done
}
hz=$(getconf CLK_TCK)
threads >"$work/threads0"
a0=$(ticks "$app_pid"); x0=$(ticks "$xvfb_pid"); t0=$(date +%s.%N)
sleep "$secs"
a1=$(ticks "$app_pid"); x1=$(ticks "$xvfb_pid"); t1=$(date +%s.%N)
threads >"$work/threads1"
[ -n "$shot" ] && import -window root "$shot"
eval "$(xdotool getwindowgeometry --shell "$win")"
awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v w="$WIDTH" -v h="$HEIGHT" \
  'BEGIN { d = t1 - t0; printf "window %dx%d, %.1f s: program %.1f %% of a core, X server %.1f %%\n", w, h, d, 100 * a / hz / d, 100 * x / hz / d }'
# Threads that used time, busiest first (the GUI thread carries the
# program's name).
awk -v hz="$hz" -v t0="$t0" -v t1="$t1" '
  BEGIN { d = t1 - t0 }
  NR == FNR { before[$1] = $3; next }
  { used = $3 - before[$1]; if (used > 0) printf "  %-16s %5.1f %%\n", $2, 100 * used / hz / d }
' "$work/threads0" "$work/threads1" | sort -k2 -rn
