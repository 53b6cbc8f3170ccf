#!/usr/bin/env bash
# The soak's end check fails when what it guards breaks: a short soak with faults planted (SOAK_PLANT)
# must exit non-zero and name what it found (the floors of work, failed saves, a doubled sale, a row the
# server lost, a request, an upload and a file row that cross between the two pharmacies, a total the
# server's row does not hold, a kind of work never done, a first sync that never completes, a row the
# server held that a file lacks at the next life); scripts/soak with a filter that chooses no case must
# exit non-zero.
#   tools/soak/planted_faults_test.sh BUILD_DIR throwing-saves|doubles-and-leaks|amounts-and-kinds|syncs-and-arrivals|no-case
set -uo pipefail
cd "$(dirname "$0")/../.."
dir=${1:?the build folder}
case=${2:?the planted fault}
export QT_QPA_PLATFORM=offscreen SOAK_NO_BUILD=1 KAVELO_BUILD_DIR=$dir
fail() { echo "planted_faults_test: $*" >&2; exit 1; }

# Runs the soak briefly with the planted faults; its output in $out, non-zero expected.
soak() {
  out=$(SOAK_PLANT=$1 scripts/soak 0.3 20270101 2>&1)
  status=$?
  echo "$out"
  [ "$status" != 0 ] || fail "the soak exited 0 with $1 planted"
}
expect() { grep -Fq -- "$1" <<<"$out" || fail "no line \"$1\" in the soak's output"; }

case $case in
throwing-saves)
  soak throwing-saves
  expect "operations saved: 0, below the floor of"
  expect "a save failed outside the expected failures"
  ;;
doubles-and-leaks)
  soak double-sale,foreign-file-row,foreign-upload,server-loses-a-row,foreign-request
  expect "doubled: cash_sale"
  expect "a row of the pharmacy of chain.manager@demo.kavelo.test uploaded under manager@demo.kavelo.test: expenses planted-soak-expense"
  expect "!planted-soak-row"
  expect "saved but not on the server: expense"
  expect "a request with the credentials of manager@demo.kavelo.test for the pharmacy of chain.manager@demo.kavelo.test: POST powersync/token"
  ;;
amounts-and-kinds)
  soak server-wrong-total,no-chain-transfer
  expect "in the server's row"
  expect "chain_transfer attempted: 0, below the floor of"
  ;;
syncs-and-arrivals)
  soak first-sync-held,file-misses-a-row
  expect "first syncs completed in"
  expect "had not reached its file by its next life: orders"
  ;;
no-case)
  out=$(SOAK_FILTER='NoSuchSoak.*' scripts/soak 1 2>&1)
  status=$?
  echo "$out"
  [ "$status" != 0 ] || fail "scripts/soak exited 0 with a filter that chooses no case"
  expect "chooses no case"
  ;;
*) fail "no planted fault $case" ;;
esac
echo "planted_faults_test: $case failed the soak as it should"
