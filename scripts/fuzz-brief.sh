#!/usr/bin/env bash
# Runs every fuzz target in a folder for a few seconds, each on its seed corpus (fuzz/<name>/corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=$1
seconds=$2
shopt -s nullglob
for target in "$bin_dir"/fuzz_*; do
  name=$(basename "$target")
  seeds=fuzz/${name#fuzz_}/corpus
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$work" 2>&1 | tail -n 5
  rm -rf "$work"
done
