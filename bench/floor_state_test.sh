#!/usr/bin/env bash
# scripts/bench judges a figure against its target and its hand-written baseline: "met" within the
# target, "floor" when it misses the target by a p95 within 1.2 times its baseline's p95 (a bad tail
# is not excused by a good median), "missed" otherwise (beyond 1.2 times, or without a baseline); a
# row of fewer than 20 runs beside a baseline is judged by that ratio alone, never "met" by its time;
# a row of one run with a target says so (its note "one run") and is judged as a row of few runs;
# and "ERROR" for a baseline that names no row;
# a case that marks itself as only the frame of the figures has no row, the bench's other cases keep theirs.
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
  $'few runs beyond\tsize\t90.00\t140.00\t200.00\tread (raw SQL)\tp95 = max of 5' \
  $'no baseline\tsize\t150.00\t160.00\t100.00\t-\t-' \
  $'one run within\tsize\t90.00\t-\t100.00\t-\t-' \
  $'one run beside\tsize\t90.00\t-\t100.00\tread (raw SQL)\t-' >>"$KAVELO_BENCH_FIGURES"
BENCH
chmod +x "$dir/bin/bench_report_hub_bench"

out=$(KAVELO_BENCH_BUILD_DIR=$dir scripts/bench --no-build report_hub 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || fail "scripts/bench exited $status over figures that all name their rows"
for expected in 'within the target .* met ' 'at the floor .* floor ' 'beyond the floor .* missed ' 'a bad tail .* missed ' \
                'few runs within .* floor ' 'few runs beyond .* missed ' 'no baseline .* missed ' \
                'one run within .* met .* one run$' 'one run beside .* floor .* one run$'; do
  echo "$out" | grep -Eq "^report_hub_bench +$expected" || fail "no row \"$expected\""
done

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
