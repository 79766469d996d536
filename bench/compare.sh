#!/usr/bin/env bash
# Prints selfdoc beside less as ratios in one run (start, memory, bytes, CPU and instructions per key,
# direct output against the BIOS path), then the in-process search, marker and player figures. The
# instruction counts need valgrind; without it those rows are skipped.
set -euo pipefail
build=${1:-build}
command -v less >/dev/null || { echo "compare.sh: less is not installed (apt-get install less)" >&2; exit 1; }
exec "$build/selfdoc_bench" --benchmark_filter='(_vs_less|_vs_bios|^BM_FailedSearch|^BM_MarkerJump|^keys_through_the_)' \
    --benchmark_counters_tabular=true
