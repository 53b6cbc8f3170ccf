#!/usr/bin/env bash
# A wait of a bench that runs out before what it waits for happens fails the bench, instead of the cap
# being timed as the work: every wait is cut to a millisecond (KAVELO_BENCH_WAIT_CAP_MS=1) in two benches
# that wait on a screen's load, and each must exit non-zero saying that a wait ran out.
#   bench/wait_cap_test.sh BUILD_DIR
set -uo pipefail
dir=${1:?the build folder}
export QT_QPA_PLATFORM=offscreen KAVELO_BENCH_QUICK=1 KAVELO_BENCH_WAIT_CAP_MS=1
fail() { echo "wait_cap_test: $*" >&2; exit 1; }

for bench in finance_records_bench notification_pages_bench; do
  log=$(mktemp)
  "$dir/bin/bench_$bench" --benchmark_min_time=0 >"$log" 2>&1
  status=$?
  [ "$status" != 0 ] || { cat "$log"; fail "bench_$bench exited 0 with every wait cut short"; }
  grep -q 'a wait ran out' "$log" || { cat "$log"; fail "bench_$bench did not say that a wait ran out"; }
  rm -f "$log"
done
echo "wait_cap_test: both benches failed as they should"
