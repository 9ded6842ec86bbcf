#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts vorn-host with the plug-in on 127.0.0.1:11111.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target vorn-host selvane
exec build/release/bin/vorn-host "$@"
