#!/usr/bin/env bash
# A bench whose own check fails exits non-zero, and scripts/bench shows its row FAILED with the reason
# and exits non-zero too: a count the bench checks is made wrong (KAVELO_BENCH_MISCOUNT=1 expects one
# more) in a Google Benchmark case (pos_side_tools_bench) and in a program of figures of its own
# (report_hub_bench).
#   bench/failed_check_test.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:?the build folder}
export QT_QPA_PLATFORM=offscreen KAVELO_BENCH_QUICK=1 KAVELO_BENCH_MISCOUNT=1
fail() { echo "failed_check_test: $*" >&2; exit 1; }

for bench in pos_side_tools_bench report_hub_bench; do
  log=$(mktemp)
  "$dir/bin/bench_$bench" --benchmark_min_time=0 >"$log" 2>&1
  status=$?
  [ "$status" != 0 ] || { cat "$log"; fail "bench_$bench exited 0 with a wrong count"; }
  grep -q 'expected' "$log" || { cat "$log"; fail "bench_$bench did not say what it expected"; }
  rm -f "$log"
done

out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --quick --no-build pos_side_tools report_hub 2>&1)
status=$?
echo "$out"
[ "$status" != 0 ] || fail "scripts/bench exited 0"
echo "$out" | grep -Eq '^pos_side_tools_bench .*FAILED.*candidates: 200, expected 201' ||
  fail "no FAILED row with the reason for pos_side_tools_bench"
echo "$out" | grep -Eq '^report_hub_bench .*FAILED.*expected' || fail "no FAILED row with the reason for report_hub_bench"
echo "failed_check_test: both benches failed as they should"
