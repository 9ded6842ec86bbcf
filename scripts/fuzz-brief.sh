#!/usr/bin/env bash
# Runs every fuzz target in a folder for a few seconds, each on its seed corpus (fuzz/<name>/corpus), as many
# side by side as there are cores (FUZZ_JOBS overrides), and prints the end of each one's output in name order.
# Fails when any target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=$1
seconds=$2
parallel=${FUZZ_JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

fuzz_one() {
  local target=$1 name work status=0
  name=$(basename "$target")
  work=$(mktemp -d)
  local seeds=fuzz/${name#fuzz_}/corpus
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$work" \
    >"$logs/$name.log" 2>&1 || status=$?
  rm -rf "$work"
  echo "$status" >"$logs/$name.status"
}

shopt -s nullglob
targets=("$bin_dir"/fuzz_*)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  echo "fuzzing $(basename "$target") for ${seconds}s"
  fuzz_one "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  status=$(cat "$logs/$name.status")
  echo "== $name (exit $status)"
  if [ "$status" = 0 ]; then
    tail -n 5 "$logs/$name.log"
  else
    tail -n 60 "$logs/$name.log"
    failed=1
  fi
done
exit "$failed"
