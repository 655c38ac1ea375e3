#!/usr/bin/env bash
# The sanitizer pass: builds the modules (the add-on and the fast row
# reader) and the C++ tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build/Asan, clang), then
#   1. runs the C++ tests (ctest) under them;
#   2. runs the whole JavaScript test suite with node preloading the
#      AddressSanitizer runtime and loading build/Asan, leak checks at the
#      exit of every process (child processes and workers included);
#   3. runs the argument fuzzer against build/Asan for FUZZ_SECONDS, and a
#      third as long again with every period-series allocation failing;
# and fails if any step fails or any process wrote a sanitizer report.
#
#   scripts/reliability/sanitize.sh [--no-build]
#
# Environment: FUZZ_SECONDS (default 60), FUZZ_SEED (default: random,
# printed; replay a failure with node test/fuzz/fuzz-args.js --seed S --case K
# under the same setup). Logs: build/reliability/sanitize/.
set -uo pipefail
source "$(dirname "$0")/common.sh"

BUILD=1
for arg in "$@"; do
  case "$arg" in
    --no-build) BUILD=0 ;;
    *) echo "usage: $0 [--no-build]" >&2; exit 2 ;;
  esac
done
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
FUZZ_SEED="${FUZZ_SEED:-$(( (RANDOM << 15) | RANDOM ))}"

cd "$ROOT"
LOGS="$OUT_DIR/sanitize"
rm -rf "$LOGS"
mkdir -p "$LOGS"
status=0
summary=()
record() { summary+=("$(printf '%-44s %-6s %7s s' "$1" "$2" "$3")"); [ "$2" = ok ] || status=1; }

if [ "$BUILD" -eq 1 ]; then
  step "build the sanitizer variant (node scripts/build.js asan)"
  start=$(now)
  if node scripts/build.js asan > "$LOGS/build.log" 2>&1; then r=ok; else r=FAILED; cat "$LOGS/build.log" >&2; fi
  record "build (asan)" "$r" "$(elapsed "$start")"
  [ "$r" = ok ] || { printf '%s\n' "${summary[@]}"; exit 1; }
fi

RUNTIME="$(asan_runtime)" || exit 1
export VELMORANT_ASAN_RUNTIME="$RUNTIME"

step "C++ tests under the sanitizers (ctest --test-dir build/cmake-asan)"
start=$(now)
(
  sanitizer_env "$LOGS/native"
  ctest --test-dir build/cmake-asan --output-on-failure -j 2
) > "$LOGS/ctest.log" 2>&1
rc=$?
tail -3 "$LOGS/ctest.log"
if [ $rc -eq 0 ] && check_sanitizer_logs "$LOGS/native"; then r=ok; else r=FAILED; grep -E "Failed|\*\*\*" "$LOGS/ctest.log" >&2; fi
record "C++ tests (ctest, asan+ubsan)" "$r" "$(elapsed "$start")"

# Everything below loads build/Asan into node: the add-on, and the fast row
# reader from the same folder. The variables are inherited
# by the test runner's child processes and by their own children.
run_node() {
  (
    sanitizer_env "$1"
    export LD_PRELOAD="$RUNTIME"
    export VELMORANT_BUILD=Asan
    shift
    "$@"
  )
}

step "JavaScript tests against build/Asan (node --test test/js/)"
start=$(now)
run_node "$LOGS/js" node --test test/js/ > "$LOGS/js-tests.log" 2>&1
rc=$?
grep -E '^# (tests|pass|fail|skipped|todo)' "$LOGS/js-tests.log"
if [ $rc -eq 0 ] && check_sanitizer_logs "$LOGS/js"; then r=ok; else r=FAILED; grep -E '^not ok' "$LOGS/js-tests.log" >&2; fi
record "JavaScript tests (asan+ubsan+lsan)" "$r" "$(elapsed "$start")"

step "argument fuzzer against build/Asan: seed $FUZZ_SEED, $FUZZ_SECONDS s"
start=$(now)
run_node "$LOGS/fuzz" node test/fuzz/fuzz-args.js --seed "$FUZZ_SEED" --count 100000000 --seconds "$FUZZ_SECONDS" \
  --max-bars 300000 --quiet > "$LOGS/fuzz-args.log" 2>&1
rc=$?
cat "$LOGS/fuzz-args.log"
if [ $rc -eq 0 ] && check_sanitizer_logs "$LOGS/fuzz"; then r=ok; else r=FAILED; fi
record "argument fuzzer (seed $FUZZ_SEED)" "$r" "$(elapsed "$start")"

FAULT_SECONDS=$(( (FUZZ_SECONDS + 2) / 3 ))
step "argument fuzzer with every period-series allocation failing: $FAULT_SECONDS s"
start=$(now)
VELMORANT_TEST_FAIL_PERIOD_ALLOC=1 run_node "$LOGS/fuzz-oom" node test/fuzz/fuzz-args.js --seed "$((FUZZ_SEED + 1))" \
  --count 100000000 --seconds "$FAULT_SECONDS" --max-bars 300000 > "$LOGS/fuzz-args-oom.log" 2>&1
rc=$?
head -2 "$LOGS/fuzz-args-oom.log"
grep -E 'out of memory' "$LOGS/fuzz-args-oom.log" || true
if [ $rc -eq 0 ] && grep -q 'allocations fail in this process' "$LOGS/fuzz-args-oom.log" && check_sanitizer_logs "$LOGS/fuzz-oom"; then
  r=ok
else
  r=FAILED
fi
record "argument fuzzer, allocations failing" "$r" "$(elapsed "$start")"

echo
echo "sanitizer pass (logs in $LOGS):"
printf '  %s\n' "${summary[@]}"
exit "$status"
