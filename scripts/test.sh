#!/usr/bin/env bash
# The project's test command: sets up, builds and runs every test.
#   1. release build: all unit, GUI and end-to-end tests and the layering
#      checks, each GoogleTest case a CTest test of its own
#   2. ASan+UBSan build: the same tests, each test executable in shards
#   3. TSan build: the same, in shards
#   4. libFuzzer targets, each for a bounded time, under ASan+UBSan
# After the release tests: the Debian package from the release tree, checked
# unpacked (scripts/package-check.sh), and the core libraries without Qt
# and libftdi1 with their unit tests cross-built for Windows with MinGW-w64
# (scripts/cross-build.sh).
# Each flavour builds only what it runs (benchmarks and tools in release).
# FUZZ_SECONDS (default 10) bounds each fuzz run; the targets run as many at a
# time as there are processors. Each stage prints its wall time and its
# processor time (user+sys of the processes it ran), and a table of all
# stages closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
fuzz_seconds=${FUZZ_SECONDS:-10}
jobs=$(nproc)
total=0
skipped=0
fuzzed=0

# --- stage times --------------------------------------------------------
times_file=$(mktemp)
table=()
# us_of VAR "1m2.345s": VAR = that duration in microseconds (the output of
# `times`; the decimal mark may be the locale's).
us_of() {
  local v=$2 m s
  m=${v%%m*}
  s=${v#*m}
  s=${s%s}
  s=${s/,/.}
  local whole=${s%.*} frac=${s#*.}000000
  printf -v "$1" '%d' $(( (10#$m * 60 + 10#$whole) * 1000000 + 10#${frac:0:6} ))
}
# Sets cpu_us: user+sys of every child of this shell that has ended (the
# `times` builtin, run here rather than in a subshell, which has its own).
child_cpu() {
  local self_u self_s u s uu ss
  times >"$times_file"
  { read -r self_u self_s; read -r u s; } <"$times_file"
  us_of uu "$u"
  us_of ss "$s"
  cpu_us=$((uu + ss))
}
now_us() { local t=${EPOCHREALTIME/[.,]/}; printf -v "$1" '%d' "$((10#$t))"; }
secs() { local t=$(($1 + 50000)); printf '%d.%d' $((t / 1000000)) $((t % 1000000 / 100000)); }
# stage NAME COMMAND...: runs the command, then prints and keeps its times.
stage() {
  local name=$1 w0 w1 c0
  shift
  now_us w0
  child_cpu
  c0=$cpu_us
  "$@"
  now_us w1
  child_cpu
  local wall=$((w1 - w0)) cpu=$((cpu_us - c0))
  table+=("$(printf '%-20s %9s %9s' "$name" "$(secs $wall)" "$(secs $cpu)")")
  echo "=== $name: $(secs $wall) s wall, $(secs $cpu) s processor time"
}
print_table() {
  local w1 line
  now_us w1
  child_cpu
  echo "=== stage times, in seconds (processor time: user+sys of the stage's processes)"
  printf '%-20s %9s %9s\n' stage wall processor
  for line in "${table[@]}"; do echo "$line"; done
  printf '%-20s %9s %9s\n' total "$(secs $((w1 - start_wall)))" "$(secs $((cpu_us - start_cpu)))"
}
# A failed run still shows how far it came.
on_exit() {
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    print_table
    echo "=== FAILED (status $rc)"
  fi
  rm -f "$times_file"
}
now_us start_wall
child_cpu
start_cpu=$cpu_us
trap on_exit EXIT

# --- stages ---------------------------------------------------------------
# Runs a flavour's tests and adds up what ran. The release flavour has one
# CTest test per GoogleTest case; the sanitizer flavours run each executable
# in shards, whose cases are counted from the shards' result files.
run_tests() {
  local flavour=$1 dir=build/$1
  rm -rf "$dir/gtest"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$dir/ctest.log"
  local ran skip cases case_skip
  ran=$(sed -n 's/.* tests failed out of \([0-9][0-9]*\).*/\1/p' "$dir/ctest.log" | tail -1)
  skip=$(grep -c '(Skipped)' "$dir/ctest.log" || true)
  total=$((total + ${ran:-0} - skip))
  skipped=$((skipped + skip))
  if [ -d "$dir/gtest" ]; then
    # A shard is one CTest test: count its cases instead.
    local shards
    shards=$(find "$dir/gtest" -name '*.xml' | wc -l)
    cases=$(cat "$dir/gtest"/*.xml | grep -c '<testcase .*result="completed"' || true)
    case_skip=$(cat "$dir/gtest"/*.xml | grep -c '<testcase .*result="skipped"' || true)
    total=$((total - shards + cases))
    skipped=$((skipped + case_skip))
    echo "=== $flavour: $cases GoogleTest cases passed in $shards shards, $case_skip skipped"
  fi
}

run_fuzzers() {
  local targets=() f
  for f in build/fuzz/fuzz/*_fuzz; do
    [ -x "$f" ] && targets+=("$f")
  done
  local i=0
  while [ "$i" -lt "${#targets[@]}" ]; do
    # One round: a target per processor, each for its full time.
    local pids=() names=() k
    for ((k = 0; k < jobs && i < ${#targets[@]}; k++, i++)); do
      f=${targets[$i]}
      local name corpus seeds
      name=$(basename "$f")
      corpus="build/fuzz/corpus/$name"
      mkdir -p "$corpus"
      seeds="fuzz/seeds/$name"
      [ -d "$seeds" ] || seeds=
      echo "=== fuzz: $name for ${fuzz_seconds}s"
      "$f" -max_total_time="$fuzz_seconds" -seed=1 -print_final_stats=1 "$corpus" $seeds \
        >"build/fuzz/$name.log" 2>&1 &
      pids+=($!)
      names+=("$name")
    done
    local failed=0
    for k in "${!pids[@]}"; do
      if wait "${pids[$k]}"; then
        echo "--- ${names[$k]}:"
        grep -E '^(stat::|Done )' "build/fuzz/${names[$k]}.log" || true
        fuzzed=$((fuzzed + 1))
      else
        echo "=== fuzz: ${names[$k]} failed; its output:"
        cat "build/fuzz/${names[$k]}.log"
        failed=1
      fi
    done
    [ "$failed" = 0 ] || return 1
  done
}

stage setup scripts/setup.sh
for flavour in release asan tsan; do
  shards=0
  [ "$flavour" = release ] || shards=1
  stage "$flavour configure" env TEST_SHARDS=$shards scripts/build.sh --configure-only "$flavour"
  stage "$flavour build" cmake --build "build/$flavour" -j "$jobs"
  if [ "$flavour" = tsan ]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
  fi
  stage "$flavour test" run_tests "$flavour"
  if [ "$flavour" = release ]; then
    stage "package check" scripts/package-check.sh build/release
    stage "mingw configure" scripts/cross-build.sh --configure-only
    stage "mingw build" env JOBS="$jobs" scripts/cross-build.sh
  fi
done

stage "fuzz configure" scripts/build.sh --configure-only fuzz
stage "fuzz build" cmake --build build/fuzz -j "$jobs" --target fuzz_targets
stage "fuzz run" run_fuzzers
print_table
echo "=== all tests passed ($fuzzed fuzz targets without a finding)"
echo "Tests: $total passed, 0 failed, $skipped skipped"
