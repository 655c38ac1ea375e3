#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, one after
# the other:
#
#   fuzz_kernels        emaSeries, rsiWilder, adxWilder,
#                       averageDollarVolume, highestHigh, momentumScore
#   fuzz_period_closes  periodCloses over any dates and closes, against a
#                       plain reduction with weekKey and monthKey
#   fuzz_record         evaluateRecord (single pass) against
#                       evaluateRecordByKernels, bit for bit
#   fuzz_row_scan       the bar-file reader's fast path over any bytes:
#                       its two splitters against each other
#
#   scripts/reliability/libfuzzer.sh [seconds per target] [target...]
#
# Default: 60 seconds per target, all targets. Inputs that once failed are
# kept in test/fuzz/regressions/<target>/ and replayed first. The corpora
# grow in build/reliability/corpus/<target>/ from run to run; a failing
# input is written to build/reliability/crashes/<target>/ and the script
# exits 1.
set -uo pipefail
source "$(dirname "$0")/common.sh"

SECONDS_PER_TARGET="${1:-60}"
shift || true
TARGETS=("$@")
if [ "${#TARGETS[@]}" -eq 0 ]; then TARGETS=(kernels period_closes record row_scan); fi

cd "$ROOT"
step "build the fuzz targets (node scripts/build.js fuzz)"
start=$(now)
if ! node scripts/build.js fuzz > "$OUT_DIR/fuzz-build.log" 2>&1; then
  cat "$OUT_DIR/fuzz-build.log" >&2
  echo "libfuzzer: build failed" >&2
  exit 1
fi
echo "built in $(elapsed "$start") s"

BIN="$ROOT/build/cmake-fuzz/test/fuzz"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# Longest input per target: the record target decodes a whole series from a
# few bytes; the period-closes target needs some 2,000 bars to leave its
# inline buffers.
max_len() {
  case "$1" in
    period_closes) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

status=0
for target in "${TARGETS[@]}"; do
  exe="$BIN/fuzz_$target"
  if [ ! -x "$exe" ]; then
    echo "libfuzzer: no target fuzz_$target" >&2
    status=1
    continue
  fi
  corpus="$OUT_DIR/corpus/$target"
  crashes="$OUT_DIR/crashes/$target"
  regressions="$ROOT/test/fuzz/regressions/$target"
  mkdir -p "$corpus" "$crashes"

  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
    step "fuzz_$target: replay $(ls "$regressions" | wc -l) saved inputs"
    if ! "$exe" -runs=0 "$regressions"/* > "$OUT_DIR/fuzz-$target-regressions.log" 2>&1; then
      grep -E "runtime error|ERROR:|fuzz target:|SUMMARY" "$OUT_DIR/fuzz-$target-regressions.log" >&2
      echo "libfuzzer: fuzz_$target fails on a saved input (log: $OUT_DIR/fuzz-$target-regressions.log)" >&2
      status=1
      continue
    fi
  fi

  step "fuzz_$target: ${SECONDS_PER_TARGET} s"
  start=$(now)
  log="$OUT_DIR/fuzz-$target.log"
  "$exe" -max_total_time="$SECONDS_PER_TARGET" -max_len="$(max_len "$target")" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" > "$log" 2>&1
  rc=$?
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+' || true)
  echo "fuzz_$target: ${runs:-?} inputs in $(elapsed "$start") s, ${cov:-cov: ?}, corpus $(ls "$corpus" | wc -l) files"
  if [ "$rc" -ne 0 ]; then
    grep -E "runtime error|ERROR:|fuzz target:|SUMMARY|Test unit written" "$log" >&2
    echo "libfuzzer: fuzz_$target FAILED (log: $log)" >&2
    status=1
  fi
done
exit "$status"
