#!/usr/bin/env bash
# Runs each named fuzz target for a fixed number of runs over its seeds; new inputs and crashes go to WORK/<target>/.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: fuzz/run.sh BUILD WORK RUNS TARGET..." >&2
  exit 1
fi
build=$1 work=$2 runs=$3
shift 3
mkdir -p "$work"
work=$(cd "$work" && pwd)  # absolute: a target may change its working folder
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "$@"; do
  binary=$build/fuzz/fuzz_$target
  seeds=$here/corpus/$target
  mkdir -p "$work/$target" "$work/$target-crashes"
  options=(-runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/$target-crashes/")
  [ -f "$here/$target.dict" ] && options+=(-dict="$here/$target.dict")
  echo "== fuzz_$target: $runs runs"
  start=$(date +%s)
  if ! "$binary" "${options[@]}" "$work/$target" "$seeds" 2>"$work/$target.log"; then
    grep -E '^(fuzz_|viewer loops|SUMMARY|==[0-9]+==ERROR)' "$work/$target.log" >&2 || tail -n 20 "$work/$target.log" >&2
    echo "fuzz_$target failed; the input is in $work/$target-crashes/, the log in $work/$target.log" >&2
    failed+=("$target")
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  echo "   $(( $(date +%s) - start )) s"
done
ran=$(( $# ))
echo "fuzz: $(( ran - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
