#!/usr/bin/env bash
# Runs each fuzzer for a bounded time, all in parallel, on a working copy of its seed corpus, and reports
# executions, corpus size and crashes. Usage: fuzz/run.sh BUILD_DIR SECONDS FUZZER...
set -uo pipefail
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
out="$build/fuzz-run"
mkdir -p "$out"
pids=()
for name in "$@"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  cp -n "$here/corpus/$name"/* "$out/corpus/$name/" 2>/dev/null || true
  dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  max_len=8192
  [ "$name" = prefs_file ] && max_len=32768  # the databases the game writes are 28 KB
  [ "$name" = level_file ] && max_len=16384  # a few whole levels
  "$build/fuzz/${name}_fuzzer" "$out/corpus/$name" "${dict[@]}" -max_total_time="$seconds" -max_len=$max_len \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name/" \
    >"$out/$name.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
status=0
printf '%-14s %12s %8s %8s\n' fuzzer executions corpus crashes
for name in "$@"; do
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | tail -1 | awk '{print $2}')
  corpus=$(find "$out/corpus/$name" -type f | wc -l)
  crashes=$(find "$out/artifacts/$name" -type f | wc -l)
  printf '%-14s %12s %8s %8s\n' "$name" "${execs:-?}" "$corpus" "$crashes"
  [ "$crashes" -eq 0 ] && [ -n "$execs" ] || status=1
done
[ $status -eq 0 ] || echo "crash inputs are in $out/artifacts/; add each to fuzz/regressions/<fuzzer>/ as a test"
exit $status
