#!/usr/bin/env bash
# Prints selfdoc beside less (first page, paging to the end, peak memory, bytes per key), the search and marker benchmarks and the player's keys per second, as one table.
set -euo pipefail
build=${1:-build}
command -v less >/dev/null || { echo "compare.sh: less is not installed (apt-get install less)" >&2; exit 1; }
exec "$build/selfdoc_bench" --benchmark_filter='^(Terminal_|BM_FailedSearch|BM_MarkerJump|keys_through_the_player)' --benchmark_counters_tabular=true
