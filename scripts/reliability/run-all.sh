#!/usr/bin/env bash
# Every reliability check, one after the other (they share two cores), each
# bounded in time, then a summary:
#
#   sanitize               build/Asan: C++ tests, the whole JavaScript suite
#                          and the argument fuzzer under AddressSanitizer,
#                          UndefinedBehaviorSanitizer and LeakSanitizer
#   leak-detection         a planted leak in a scratch copy is reported
#   libfuzzer              the three libFuzzer targets
#   valgrind               memcheck over a subset of the JavaScript tests
#   soak                   a million calls, resident memory start and end
#
#   scripts/reliability/run-all.sh [--quick]
#
# Budgets (seconds; environment overrides): FUZZ_SECONDS for the argument
# fuzzer (60), LIBFUZZER_SECONDS per libFuzzer target (60); --quick uses 20
# and 20, the quick valgrind subset and 200,000 soak calls. Takes about 15
# minutes in full on two cores, 6 with --quick.
set -uo pipefail
source "$(dirname "$0")/common.sh"

QUICK=0
for arg in "$@"; do
  case "$arg" in
    --quick) QUICK=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done
if [ "$QUICK" -eq 1 ]; then
  export FUZZ_SECONDS="${FUZZ_SECONDS:-20}"
  LIBFUZZER_SECONDS="${LIBFUZZER_SECONDS:-20}"
  VALGRIND_ARGS=(--quick)
  SOAK_CALLS=200000
else
  export FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
  LIBFUZZER_SECONDS="${LIBFUZZER_SECONDS:-60}"
  VALGRIND_ARGS=()
  SOAK_CALLS=1000000
fi

cd "$ROOT"
status=0
summary=()
run() {
  local name="$1"
  shift
  local start rc
  start=$(now)
  echo
  echo "################ $name"
  "$@"
  rc=$?
  local line
  line="$(printf '%-16s %-7s %7s s' "$name" "$([ $rc -eq 0 ] && echo ok || echo FAILED)" "$(elapsed "$start")")"
  summary+=("$line")
  [ $rc -eq 0 ] || status=1
}

# The release build for valgrind and the soak run.
run build node scripts/build.js release
run sanitize "$RELIABILITY_DIR/sanitize.sh"
run leak-detection "$RELIABILITY_DIR/check-leak-detection.sh"
run libfuzzer "$RELIABILITY_DIR/libfuzzer.sh" "$LIBFUZZER_SECONDS"
run valgrind "$RELIABILITY_DIR/valgrind.sh" --no-build "${VALGRIND_ARGS[@]}"
run soak node --expose-gc bench/soak.js --calls "$SOAK_CALLS" --max-growth-mb 16

echo
echo "reliability summary (logs in $OUT_DIR):"
printf '  %s\n' "${summary[@]}"
exit "$status"
