#!/usr/bin/env bash
# A bench whose own check fails exits non-zero and says why, and scripts/bench shows its row FAILED with
# the reason and exits non-zero too.
#   bench/failed_check_test.sh BUILD_DIR            a count the bench checks is made wrong
#                                                   (KAVELO_BENCH_MISCOUNT=1 expects one more) in a Google
#                                                   Benchmark case (pos_side_tools_bench) and in a program
#                                                   of figures of its own (report_hub_bench)
#   bench/failed_check_test.sh BUILD_DIR wait-cap   every wait runs out (KAVELO_BENCH_WAITS_RUN_OUT=1)
#                                                   in benches that wait on a screen's load or a live
#                                                   list: a wait that runs out fails the bench instead
#                                                   of being timed as the work, and so does a figure
#                                                   left with no samples
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:?the build folder}
mode=${2:-miscount}
export QT_QPA_PLATFORM=offscreen KAVELO_BENCH_QUICK=1
fail() { echo "failed_check_test: $*" >&2; exit 1; }

# Each bench named must exit non-zero and print the pattern.
expect_failing() {
  local pattern=$1 bench log status
  shift
  for bench in "$@"; do
    log=$(mktemp)
    "$dir/bin/bench_$bench" --benchmark_min_time=0 >"$log" 2>&1
    status=$?
    [ "$status" != 0 ] || { cat "$log"; fail "bench_$bench exited 0 with its check broken ($mode)"; }
    grep -q "$pattern" "$log" || { cat "$log"; fail "bench_$bench did not say \"$pattern\""; }
    rm -f "$log"
  done
}

if [ "$mode" = wait-cap ]; then
  KAVELO_BENCH_WAITS_RUN_OUT=1 expect_failing 'a wait ran out' finance_records_bench notification_pages_bench students_bench
  # The scans while the live list re-runs end at once: a figure of no samples, which fails the bench.
  KAVELO_BENCH_WAITS_RUN_OUT=1 expect_failing 'scan while the live list re-runs whole after 3 movements: no samples' catalogue_bench
  echo "failed_check_test: every bench failed as it should when its waits run out"
  exit 0
fi

KAVELO_BENCH_MISCOUNT=1 expect_failing 'expected' pos_side_tools_bench report_hub_bench
out=$(KAVELO_BENCH_MISCOUNT=1 KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --quick --no-build pos_side_tools report_hub 2>&1)
status=$?
echo "$out"
[ "$status" != 0 ] || fail "scripts/bench exited 0"
echo "$out" | grep -Eq '^pos_side_tools_bench .*FAILED.*candidates: 200, expected 201' ||
  fail "no FAILED row with the reason for pos_side_tools_bench"
echo "$out" | grep -Eq '^report_hub_bench .*FAILED.*expected' || fail "no FAILED row with the reason for report_hub_bench"
echo "failed_check_test: both benches failed as they should"
