#!/usr/bin/env bash
# Builds the window-free core libraries that need neither Qt nor libftdi1
# (common, model, i18n, settings, measure, app, the data file's format, the
# recorder's wall-clock texts) and their unit tests for Windows with
# Debian's MinGW-w64, into build/mingw (cross/CMakeLists.txt):
#   scripts/cross-build.sh [--configure-only]
# The tests run only where the machine has a runner for Windows programs
# (wine); otherwise they are built, and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
# Without a runner the build only shows that everything compiles and
# links, so it is made without optimisation.
args=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cross/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=
      -DTOVAN_CROSS_TEST_FOLDERS="common;i18n;settings;measure;app")
if command -v wine >/dev/null; then args+=(-DCMAKE_CROSSCOMPILING_EMULATOR=wine -DCMAKE_BUILD_TYPE=Release); fi
cmake -S cross -B build/mingw -G Ninja "${args[@]}" >/dev/null
[ "${1:-}" = --configure-only ] && exit 0
cmake --build build/mingw -j "$jobs"
if command -v wine >/dev/null; then
  ctest --test-dir build/mingw --output-on-failure
else
  echo "=== mingw: built $(ls build/mingw/*.exe | wc -l) test programs for Windows; not run (no wine on this machine)"
fi
