#!/usr/bin/env bash
# scripts/test's own checks fail where a run would prove nothing: an inherited sanitizer option
# (detect_leaks=0, exitcode=0, halt_on_error=0) is overridden by the flags a run needs; a ctest over a
# folder that holds no test fails; the shuffled run fails when it finds fewer test programs than the
# build made, or none, and when a program runs fewer cases than ctest discovered for it, or none.
# Given the sanitizer build's planted findings (tests/support/sanitizer_probe.cpp, the sanitizer
# build's test), also: under the run's options, whatever the environment held, a leak and a null
# reference of ours fail their process, and Qt's own null tag passes.
#   bench/test_script_checks_test.sh [PROBE]
set -uo pipefail
# The checks below run scripts/test's steps on purpose to fail: what they report is not the run's.
unset FAILURES
probe=${1:-}
cd "$(dirname "$0")/.."
fail() { echo "test_script_checks_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The last value of an option is the one the sanitizers take.
last() { tr ':' '\n' <<<"$1" | sed -n "s/^$2=//p" | tail -n 1; }
(
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=0 UBSAN_OPTIONS=halt_on_error=0:detect_leaks=0:exitcode=0
  export LSAN_OPTIONS=suppressions=/dev/null:verbosity=1:detect_leaks=0:exitcode=0
  # shellcheck source=../scripts/test
  source scripts/test
  sanitizer_environment
  [ "$(last "$ASAN_OPTIONS" abort_on_error)" = 1 ] || fail "an inherited abort_on_error=0 stays: $ASAN_OPTIONS"
  [ "$(last "$UBSAN_OPTIONS" halt_on_error)" = 1 ] || fail "an inherited halt_on_error=0 stays: $UBSAN_OPTIONS"
  # Each checker's variable may set the options they share: each ends with the run's.
  for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    for option in detect_leaks exitcode leak_check_at_exit; do
      [ "$(last "${!variable}" $option)" = 1 ] || fail "an inherited $option stays in $variable: ${!variable}"
    done
  done
  [ "$(last "$LSAN_OPTIONS" suppressions)" = "$(pwd)/scripts/lsan.supp" ] || fail "the leak suppressions are not ours: $LSAN_OPTIONS"
  [ "$(last "$LSAN_OPTIONS" verbosity)" = 1 ] || fail "an inherited option the run does not set was dropped: $LSAN_OPTIONS"
) || exit 1

# The planted findings, each under the run's options over every inherited setting that turned the leak
# check's failure off before (each measured: exit 0 on a 64-byte leak).
if [ -n "$probe" ]; then
  # Its output in probe.log; the shell's own line on the abort that fails it, left out.
  run_probe() { ("$probe" "$1" >"$work/probe.log" 2>&1; exit $?) 2>/dev/null; }
  for inherited in "" LSAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS=exitcode=0 ASAN_OPTIONS=exitcode=0 \
                   ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=detect_leaks=0:exitcode=0; do
    (
      unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
      [ -z "$inherited" ] || export "${inherited?}"
      source scripts/test
      sanitizer_environment
      run_probe leak && { cat "$work/probe.log"; fail "a leak passed with ${inherited:-nothing} inherited"; }
      grep -q 'LeakSanitizer: detected memory leaks' "$work/probe.log" || { cat "$work/probe.log"; fail "the leak was not reported (${inherited:-nothing} inherited)"; }
      run_probe own-tag && { cat "$work/probe.log"; fail "a null reference of ours passed (${inherited:-nothing} inherited)"; }
      grep -q 'runtime error: reference binding to null pointer' "$work/probe.log" || { cat "$work/probe.log"; fail "the null reference of ours was not reported"; }
      run_probe qt-tag || { cat "$work/probe.log"; fail "Qt's null tag failed: the suppression misses it"; }
    ) || exit 1
  done
fi

# A build folder whose ctest holds no test.
mkdir -p "$work/empty/tests"
echo '# no tests' >"$work/empty/CTestTestfile.cmake"
(
  source scripts/test
  if run_ctest "$work/empty" >"$work/ctest.log" 2>&1; then
    cat "$work/ctest.log"
    fail "ctest over a folder with no test passed"
  fi
) || exit 1

# A build that made a test program the shuffled run does not find (its file of tests is there, the
# program is not), and one that made none.
touch "$work/empty/tests/test_missing[1]_include.cmake"
(
  source scripts/test
  if run_shuffled "$work/empty" >"$work/shuffled.log" 2>&1; then
    cat "$work/shuffled.log"
    fail "the shuffled run passed without the program the build made"
  fi
  grep -q 'found 0 test programs' "$work/shuffled.log" || { cat "$work/shuffled.log"; fail "the shuffled run did not say what it found"; }
  rm "$work/empty/tests/test_missing[1]_include.cmake"
  if run_shuffled "$work/empty" >"$work/shuffled.log" 2>&1; then
    cat "$work/shuffled.log"
    fail "the shuffled run passed with no program at all"
  fi
) || exit 1

# A program whose run covers fewer cases than ctest discovered for it, all of them, or none of none.
mkdir -p "$work/cases/tests"
echo '# the program below' >"$work/cases/CTestTestfile.cmake"
program=$work/cases/tests/test_cases
touch "$program[1]_include.cmake"
cat >"$program" <<'PROGRAM'
#!/usr/bin/env bash
echo "[==========] $CASES_RUN tests from 1 test suite ran. (1 ms total)"
echo "[  PASSED  ] $CASES_RUN tests."
PROGRAM
chmod +x "$program"
printf 'add_test( [==[Cases.%s]==] %s)\n' one "$program" two "$program" three "$program" >"$program[1]_tests.cmake"
(
  source scripts/test
  CASES_RUN=2 run_shuffled "$work/cases" >"$work/shuffled.log" 2>&1 && { cat "$work/shuffled.log"; fail "the shuffled run passed a program that ran 2 of its 3 cases"; }
  grep -q 'ran 2 cases of the 3 ctest discovered' "$work/shuffled.log" || { cat "$work/shuffled.log"; fail "the shuffled run did not say how many cases ran"; }
  CASES_RUN=3 run_shuffled "$work/cases" >"$work/shuffled.log" 2>&1 || { cat "$work/shuffled.log"; fail "the shuffled run failed a program that ran its 3 cases"; }
  : >"$program[1]_tests.cmake"
  CASES_RUN=0 run_shuffled "$work/cases" >"$work/shuffled.log" 2>&1 && { cat "$work/shuffled.log"; fail "the shuffled run passed a program with no case"; }
  true
) || exit 1
echo "test_script_checks_test: each check failed as it should"
