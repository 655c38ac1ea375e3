# Shared by the reliability scripts (sourced, not run): paths, the
# sanitizer runtime and option strings, and small helpers for timing and
# reporting.

RELIABILITY_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$RELIABILITY_DIR/../.." && pwd)"
# Logs and fuzz corpora of the last runs; inside build/ so git ignores them.
OUT_DIR="${VELMORANT_RELIABILITY_OUT:-$ROOT/build/reliability}"
mkdir -p "$OUT_DIR"

# The AddressSanitizer runtime that node must preload to load build/Asan.
asan_runtime() {
  local lib
  lib="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so 2>/dev/null || true)"
  if [ -z "$lib" ] || [ ! -f "$lib" ]; then
    echo "reliability: the clang AddressSanitizer runtime was not found (is clang installed?)" >&2
    return 1
  fi
  echo "$lib"
}

# Options for a process running the sanitizer build.
#   - Every report goes to a log file per process ($1/asan.<pid>), so that
#     reports from child processes and workers whose output a test captures
#     are not lost; the caller fails the run when any log is not empty.
#   - Leaks: LeakSanitizer runs at every process exit. Node and V8 free what
#     they own or keep it reachable, so today nothing of theirs is reported
#     and lsan.supp has no entries; what it may hold, and why it must never
#     name a module that appears further up a stack (node itself), is
#     explained there. check-leak-detection.sh proves that a leak in the
#     module is still reported under exactly these options.
#   - UndefinedBehaviorSanitizer halts on the first error, with a stack.
sanitizer_env() {
  local logs="$1"
  mkdir -p "$logs"
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:log_path=$logs/asan"
  export LSAN_OPTIONS="suppressions=$RELIABILITY_DIR/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/asan"
}

# Prints every sanitizer report found under $1 and returns 1 if there was
# one. The warning printed when an allocation is refused on purpose (the
# allocation-limit test) is not a report.
check_sanitizer_logs() {
  local logs="$1" found=0 f
  for f in "$logs"/asan.*; do
    [ -e "$f" ] || continue
    if grep -vqE '^==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes$|^$' "$f"; then
      found=1
      echo "---- sanitizer report: $f" >&2
      cat "$f" >&2
    fi
  done
  return "$found"
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

step() { echo; echo "== $*"; }
