#!/bin/sh
# vorn-host under heaptrack, for `vorn-soak --host tools/soak/heaptrack-host.sh`. The host is exec'd with the
# recorder preloaded (heaptrack's own script runs it as a child, so the soak's SIGTERM, VmRSS and CPU readings
# would reach the script instead); the recording is interpreted on the fly through a fifo.
#   VORN_HOST      the vorn-host to run (default: build/release/bin/vorn-host below the current folder)
#   HEAPTRACK_DIR  where heaptrack.vorn-host.PID.zst goes (default: the current folder)
# Read it with heaptrack_print. A host killed with SIGKILL near the run's end leaves what was live then as its
# "leaked" memory.
host=${VORN_HOST:-$PWD/build/release/bin/vorn-host}
dir=${HEAPTRACK_DIR:-$PWD}
lib=/usr/lib/heaptrack
fifo=$dir/heaptrack-fifo.$$
mkfifo "$fifo" || exit 127
{
    "$lib/libexec/heaptrack_interpret" <"$fifo" 2>"$dir/heaptrack.vorn-host.$$.log" |
        zstd -q -c >"$dir/heaptrack.vorn-host.$$.zst" 2>/dev/null
    rm -f "$fifo"
} &
LD_PRELOAD="$lib/libheaptrack_preload.so" DUMP_HEAPTRACK_OUTPUT="$fifo" exec "$host" "$@"
