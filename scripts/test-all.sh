#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests again under ThreadSanitizer, then each fuzz target briefly.
# ctest may start four tests per core: the test presets' resource file lets CPU-bound tests fill the cores
# one each, while tests labelled "waiting" (real time-outs and sweeps) take a quarter of a core.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
tests_at_once=$((jobs * 4))

scripts/setup.sh

cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$tests_at_once"

# The tsan and fuzz presets build only what their runs need: the concurrency suites, the fuzz targets.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$tests_at_once"

if grep -q 'add_' fuzz/*/CMakeLists.txt 2>/dev/null; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  scripts/fuzz-brief.sh build/fuzz/bin "${FUZZ_SECONDS:-20}"
fi
