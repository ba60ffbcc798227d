#!/usr/bin/env bash
# Configures and builds one flavour into build/<name>.
#   scripts/build.sh [--configure-only] [release|asan|tsan|fuzz] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
configure_only=0
if [ "${1:-}" = --configure-only ]; then configure_only=1; shift; fi
flavour=${1:-release}; shift || true
jobs=${JOBS:-$(nproc)}
# Benchmarks and tools are built in release only; the fuzz flavour has no
# window and no tests (build its `fuzz_targets`). Each test case is a CTest
# test of its own, unless TEST_SHARDS=1 (the test command's sanitizer
# flavours): then each test executable is a few CTest tests, GoogleTest
# shards.
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DTOVAN_SANITIZE=address -DTOVAN_BUILD_BENCH=OFF -DTOVAN_BUILD_TOOLS=OFF -DTOVAN_BUILD_PACKAGE=OFF) ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAN_SANITIZE=thread -DTOVAN_BUILD_BENCH=OFF -DTOVAN_BUILD_TOOLS=OFF
                 -DTOVAN_BUILD_PACKAGE=OFF) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAN_SANITIZE=address -DTOVAN_BUILD_FUZZ=ON
                 -DTOVAN_BUILD_GUI=OFF -DTOVAN_BUILD_TESTS=OFF -DTOVAN_BUILD_BENCH=OFF -DTOVAN_BUILD_TOOLS=OFF
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
if [ "${TEST_SHARDS:-0}" = 1 ]; then
  args+=(-DTOVAN_TEST_EACH_CASE=OFF)
else
  args+=(-DTOVAN_TEST_EACH_CASE=ON)
fi
cmake -S . -B "build/$flavour" -G Ninja "${args[@]}" >/dev/null
if [ "$configure_only" = 1 ]; then
  exit 0
elif [ $# -gt 0 ]; then
  cmake --build "build/$flavour" -j "$jobs" --target "$@"
else
  cmake --build "build/$flavour" -j "$jobs"
fi
