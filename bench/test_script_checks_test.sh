#!/usr/bin/env bash
# scripts/test's own checks fail where a run would prove nothing: an inherited sanitizer option
# (detect_leaks=0, halt_on_error=0) is overridden by the flags a run needs; a ctest over a folder
# that holds no test fails; the shuffled run fails when it finds fewer test programs than the build
# made, or none.
#   bench/test_script_checks_test.sh
set -uo pipefail
# The checks below run scripts/test's steps on purpose to fail: what they report is not the run's.
unset FAILURES
cd "$(dirname "$0")/.."
fail() { echo "test_script_checks_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The last value of an option is the one the sanitizers take.
last() { tr ':' '\n' <<<"$1" | sed -n "s/^$2=//p" | tail -n 1; }
(
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=0 LSAN_OPTIONS=suppressions=/dev/null:verbosity=1
  # shellcheck source=../scripts/test
  source scripts/test
  sanitizer_environment
  [ "$(last "$ASAN_OPTIONS" detect_leaks)" = 1 ] || fail "an inherited detect_leaks=0 stays: $ASAN_OPTIONS"
  [ "$(last "$ASAN_OPTIONS" abort_on_error)" = 1 ] || fail "an inherited abort_on_error=0 stays: $ASAN_OPTIONS"
  [ "$(last "$UBSAN_OPTIONS" halt_on_error)" = 1 ] || fail "an inherited halt_on_error=0 stays: $UBSAN_OPTIONS"
  [ "$(last "$LSAN_OPTIONS" suppressions)" = "$(pwd)/scripts/lsan.supp" ] || fail "the leak suppressions are not ours: $LSAN_OPTIONS"
  [ "$(last "$LSAN_OPTIONS" verbosity)" = 1 ] || fail "an inherited option the run does not set was dropped: $LSAN_OPTIONS"
) || exit 1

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
echo "test_script_checks_test: each check failed as it should"
