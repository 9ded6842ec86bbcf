#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests again under ThreadSanitizer, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh

cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$jobs"

if grep -q 'add_' fuzz/*/CMakeLists.txt 2>/dev/null; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  scripts/fuzz-brief.sh build/fuzz/bin "${FUZZ_SECONDS:-20}"
fi
