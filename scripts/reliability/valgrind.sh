#!/usr/bin/env bash
# Valgrind memcheck over node running a representative subset of the
# JavaScript tests against the release build (build/Release, the add-on and
# the fast row reader beside it): argument decoding and errors of both
# modules, emaLast, the history gate, the record layout, the momentum and
# window slots, the weekly and monthly closes (heap path included), worker
# threads, and a short run of the argument fuzzer.
#
#   scripts/reliability/valgrind.sh [--no-build] [--quick]
#
# Every test file runs in its own memcheck process (child processes
# followed), with full leak checking; a run fails on any memcheck error or
# definitely lost block that valgrind.supp does not suppress, and on a
# failing test. --quick runs only the argument tests and the fuzzer. Logs:
# build/reliability/valgrind/.
set -uo pipefail
source "$(dirname "$0")/common.sh"

BUILD=1
QUICK=0
for arg in "$@"; do
  case "$arg" in
    --no-build) BUILD=0 ;;
    --quick) QUICK=1 ;;
    *) echo "usage: $0 [--no-build] [--quick]" >&2; exit 2 ;;
  esac
done

if ! command -v valgrind > /dev/null; then
  echo "valgrind: not installed" >&2
  exit 1
fi

cd "$ROOT"
LOGS="$OUT_DIR/valgrind"
rm -rf "$LOGS"
mkdir -p "$LOGS"

if [ "$BUILD" -eq 1 ]; then
  step "build the release variant (node scripts/build.js release)"
  node scripts/build.js release > "$LOGS/build.log" 2>&1 || { cat "$LOGS/build.log" >&2; exit 1; }
fi

# name|command (run from the package root): every test of test/js/module/
# (the tests that call the compiled modules), or with --quick only their
# argument tests (*-args.test.js), then a short run of the argument fuzzer.
RUNS=()
for file in test/js/module/*.test.js; do
  name="$(basename "$file" .test.js)"
  if [ "$QUICK" -eq 1 ] && [[ "$name" != *-args ]]; then continue; fi
  RUNS+=("$name|node $file")
done
RUNS+=("fuzz-args|node test/fuzz/fuzz-args.js --seed 7 --count 1500 --seconds 600 --max-bars 20000 --quiet")

MEMCHECK=(
  valgrind --tool=memcheck --error-exitcode=99 --trace-children=yes
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite
  --num-callers=40 --suppressions="$RELIABILITY_DIR/valgrind.supp"
)

status=0
summary=()
for entry in "${RUNS[@]}"; do
  name="${entry%%|*}"
  command="${entry#*|}"
  step "memcheck: $command"
  start=$(now)
  # shellcheck disable=SC2086
  VELMORANT_BUILD=Release "${MEMCHECK[@]}" --log-file="$LOGS/$name.%p.log" $command > "$LOGS/$name.out" 2>&1
  rc=$?
  errors=0
  lost=0
  for log in "$LOGS/$name".*.log; do
    e=$(grep -oE 'ERROR SUMMARY: [0-9]+' "$log" | awk '{print $3}' | tail -1)
    l=$(grep -oE 'definitely lost: [0-9,]+ bytes' "$log" | awk '{gsub(",", "", $3); print $3}' | tail -1)
    errors=$((errors + ${e:-0}))
    lost=$((lost + ${l:-0}))
  done
  if [ $rc -eq 0 ] && [ "$errors" -eq 0 ]; then r=ok; else r=FAILED; status=1; fi
  line="$(printf '%-22s %-6s %7s s   memcheck errors %s, definitely lost %s bytes' "$name" "$r" "$(elapsed "$start")" "$errors" "$lost")"
  summary+=("$line")
  echo "$line"
  if [ "$r" != ok ]; then
    tail -5 "$LOGS/$name.out" >&2
    # Errors with a frame in the modules first: those are the modules'.
    for log in "$LOGS/$name".*.log; do
      if grep -qE 'velmorant(_rows)?\.node|/addon/|/rows_addon/|/reader/|/indicators/|/calendar/' "$log"; then
        echo "---- errors naming the modules: $log" >&2
      else
        echo "---- errors in node or V8 only (candidates for valgrind.supp): $log" >&2
      fi
      grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|[0-9,]+ bytes in)|^==[0-9]+==    (at|by) ' "$log" | head -60 >&2
    done
  fi
done

echo
echo "valgrind memcheck (logs in $LOGS):"
printf '  %s\n' "${summary[@]}"
exit "$status"
