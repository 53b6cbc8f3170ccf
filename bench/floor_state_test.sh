#!/usr/bin/env bash
# scripts/bench judges every figure by one rule: its p95 (or its one time) against a time target, and
# against its baseline's p95 for the ratio and a ratio target. "met" within the target; "floor-miss"
# when it misses a time target by a p95 within 1.2 times its baseline's p95 (a bad tail is not excused
# by a good median, nor a few runs by their count); "missed" otherwise (beyond 1.2 times, or without a
# baseline); the last line counts them. A row of one run with a target says so (its note "one run").
# "ERROR" for a baseline that names no row; a figure of no samples is a FAILED row and fails the run,
# and so does a case bench/targets.tsv names that gave no row. A case that marks itself as only the frame
# of the figures has no row, the bench's other cases keep theirs.
# A stand-in bench in a folder of its own reports the figures.
#   bench/floor_state_test.sh
set -uo pipefail
cd "$(dirname "$0")/.."
fail() { echo "floor_state_test: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bin"
# measure, size, median, p95, target, baseline, note
cat >"$dir/bin/bench_report_hub_bench" <<'BENCH'
#!/usr/bin/env bash
printf '%s\n' \
  $'read (raw SQL)\tsize\t100.00\t110.00\t-\t-\t-' \
  $'within the target\tsize\t90.00\t95.00\t100.00\tread (raw SQL)\t-' \
  $'at the floor\tsize\t115.00\t130.00\t100.00\tread (raw SQL)\t-' \
  $'beyond the floor\tsize\t125.00\t140.00\t100.00\tread (raw SQL)\t-' \
  $'a bad tail\tsize\t105.00\t150.00\t100.00\tread (raw SQL)\t-' \
  $'few runs within\tsize\t90.00\t95.00\t100.00\tread (raw SQL)\tp95 = max of 5' \
  $'few runs over\tsize\t90.00\t140.00\t100.00\tread (raw SQL)\tp95 = max of 5' \
  $'no baseline\tsize\t150.00\t160.00\t100.00\t-\t-' \
  $'one run within\tsize\t90.00\t-\t100.00\t-\t-' \
  $'one run beside\tsize\t90.00\t-\t100.00\tread (raw SQL)\t-' \
  $'a ratio by the tails\tsize\t50.00\t140.00\t1.20x\tread (raw SQL)\t-' >>"$KAVELO_BENCH_FIGURES"
BENCH
chmod +x "$dir/bin/bench_report_hub_bench"

out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --no-build report_hub 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || fail "scripts/bench exited $status over figures that all name their rows"
for expected in 'within the target .* met +0\.86x' 'at the floor .* floor-miss +1\.18x' 'beyond the floor .* missed ' \
                'a bad tail .* missed ' 'few runs within .* met ' 'few runs over .* missed ' 'no baseline .* missed ' \
                'one run within .* met .* one run$' 'one run beside .* met .* one run$' 'a ratio by the tails .* missed +1\.27x'; do
  echo "$out" | grep -Eq "^report_hub_bench +$expected" || fail "no row \"$expected\""
done
echo "$out" | grep -q '^10 figures with a target: 4 met, 5 missed, 1 missed at the floor of their baseline; 0 rows FAILED$' ||
  fail "no count of the figures met and missed"

# A stand-in bench that gives one figure line, whose run must fail with a FAILED row.
expect_failed_run() {
  local bench=$1 line=$2 row=$3 why=$4
  printf '%s\n' '#!/usr/bin/env bash' "printf '$line\\n' >>\"\$KAVELO_BENCH_FIGURES\"" >"$dir/bin/bench_${bench}_bench"
  chmod +x "$dir/bin/bench_${bench}_bench"
  out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --no-build "$bench" 2>&1)
  status=$?
  echo "$out"
  [ "$status" != 0 ] || fail "scripts/bench exited 0 with $why"
  echo "$out" | grep -Eq "^${bench}_bench +$row .* FAILED " || fail "no FAILED row for $why"
}
# A figure of no samples; a bench that bench/targets.tsv expects a case of, which gives no row of it.
expect_failed_run report_hub 'nothing timed\tsize\tno samples\t-\t-\t-\t-' 'nothing timed' "a figure of no samples"
expect_failed_run core_utils 'another figure\tsize\t10.00\t12.00\t100.00\t-\t-' 'BM_FoldHundredThousandNames' \
  "no row of a case bench/targets.tsv expects"

printf '%s\n' '#!/usr/bin/env bash' \
  "printf 'late\\tsize\\t115.00\\t130.00\\t100.00\\tno such row\\t-\\n' >>\"\$KAVELO_BENCH_FIGURES\"" >"$dir/bin/bench_report_hub_bench"
out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --no-build report_hub 2>&1)
status=$?
echo "$out"
[ "$status" != 0 ] || fail "scripts/bench exited 0 with a baseline that names no row"
echo "$out" | grep -Eq '^report_hub_bench +late .* ERROR' || fail "no ERROR for the baseline that names no row"
# A bench with figures of its own whose case that frames them says so: that case is left out, its
# other cases keep their rows.
cat >"$dir/bin/bench_report_hub_bench" <<'BENCH'
#!/usr/bin/env bash
printf 'own figure\tsize\t10.00\t12.00\t100.00\t-\t-\n' >>"$KAVELO_BENCH_FIGURES"
for arg in "$@"; do
  case "$arg" in --benchmark_out=*) out=${arg#--benchmark_out=} ;; esac
done
cat >"$out" <<'JSON'
{
  "benchmarks": [
    {
      "name": "BM_Frame/iterations:1",
      "iterations": 1,
      "real_time": 5.0e+03,
      "time_unit": "ms",
      "figures_frame": 1.0e+00
    },
    {
      "name": "BM_Kept/iterations:1",
      "iterations": 1,
      "real_time": 7.0e+00,
      "time_unit": "ms"
    }
  ]
}
JSON
BENCH
out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --no-build report_hub 2>&1)
echo "$out"
echo "$out" | grep -Eq '^report_hub_bench +BM_Kept/iterations:1 ' || fail "the case beside the figures lost its row"
echo "$out" | grep -Eq '^report_hub_bench +own figure ' || fail "no row of the bench's own figure"
! echo "$out" | grep -q 'BM_Frame' || fail "the case that only frames the figures has a row"
echo "floor_state_test: every figure judged as it should be"
