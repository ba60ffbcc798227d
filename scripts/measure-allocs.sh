#!/usr/bin/env bash
# Heap allocations of the program per drawn screen at the link's full rate
# on the virtual instrument, in a 1920 x 1200 window under Xvfb.
#   scripts/measure-allocs.sh [PATH_TO_TOVAN1] [SECONDS] [fast|generator]
# fast (default): 10 us/div, 1000 points, as scripts/measure-cpu.sh runs.
# generator: 50 ns/div, 1000 points, the external trace shown and the
# generator switched on.
# Counts, over SECONDS (default 10) after the first frames, the calls of
# malloc, calloc, realloc and the aligned allocators in each thread, the
# redraws (App::Sync_Draw) and the paint events of the display area, with
# uprobes through `perf probe` and `perf stat` (run as root; needs perf and
# a kernel with uprobes). For the call stacks, attach heaptrack to the
# printed pid meanwhile: heaptrack -p PID.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/release/src/tovan1}")
secs=${2:-10}
mode=${3:-fast}
libc=$(ldd "$exe" | awk '/libc\.so/ {print $3}')
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
group="tovan1_allocs_$$"
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  perf probe -q -d "${group}:*" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Probes: the allocators in the C library, the redraw and the paint event.
for f in malloc calloc realloc posix_memalign aligned_alloc; do
  perf probe -q -x "$libc" -a "${group}:alloc_$f=$f"
done
probe_symbol() {  # name, mangled symbol
  local addr
  addr=$(nm "$exe" | awk -v s="$2" '$2 == "T" && $3 == s {print $1}')
  [ -n "$addr" ] || { echo "symbol $2 not found in $exe" >&2; exit 1; }
  perf probe -q -x "$exe" -a "${group}:$1=0x$addr"
}
probe_symbol draw _ZN5tovan3App9Sync_DrawEv
probe_symbol paint _ZN5tovan12Display_Area10paintEventEP11QPaintEvent

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

if [ "$mode" = generator ]; then
  printf '[Common]\nRussian=0\nSmpl_Info=1\nSmpl_N_1000=1\nExtTrig=1\n[Scope]\n50nS=1\n' > "$work/tovan1.ini"
else
  printf '[Common]\nRussian=0\nSmpl_Info=1\nSmpl_N_1000=1\n[Scope]\n10uS=1\n' > "$work/tovan1.ini"
fi
"$exe" --demo --ini "$work/tovan1.ini" >"$work/app.log" 2>&1 &
app_pid=$!
win=""
until [ -n "$win" ]; do
  kill -0 "$app_pid" || { cat "$work/app.log"; exit 1; }
  win=$(timeout 5 xdotool search --sync --onlyvisible --name 'tovan1' 2>/dev/null | head -1 || true)
done
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1920 1200
xdotool windowfocus --sync "$win" 2>/dev/null || true
if [ "$mode" = generator ]; then
  sleep 1
  # The generator's ON button: 32 + 14 pixels into it from its top-left
  # corner, 135 - 19 pixels above the bottom and 170 + 565 - 492 pixels
  # left of the right edge of a 1920 x 1200 window.
  xdotool mousemove --sync 1709 1098 click 1
fi
xdotool key --window "$win" space   # RUN
sleep 4                             # FPGA load, configuration, first frames, glyphs met once

echo "program pid $app_pid"
perf stat --per-thread -x, -e "${group}:*" -p "$app_pid" -- sleep "$secs" 2>"$work/stat.csv" >/dev/null || true
awk -F, -v secs="$secs" '
  $2 ~ /^[0-9]+$/ {
    if ($4 ~ /:draw$/) draws += $2
    else if ($4 ~ /:paint$/) paints += $2
    else { allocs[$1] += $2; total += $2 }
  }
  END {
    printf "%.0f s: %d screens drawn, %d paint events, %d allocations, %.2f per drawn screen, %.1f per paint event\n",
      secs, draws, paints, total, draws ? total / draws : 0, paints ? total / paints : 0
    for (t in allocs) if (allocs[t] > 0) printf "  thread %s: %d allocations, %.2f per drawn screen\n", t, allocs[t], draws ? allocs[t] / draws : 0
  }' "$work/stat.csv"
