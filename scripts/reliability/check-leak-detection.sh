#!/usr/bin/env bash
# Proves that the sanitizer runs would catch a leak of the module: copies
# the sources to a scratch folder, plants two leaks behind environment
# switches, builds that module with the sanitizers and runs it under exactly
# the options of sanitize.sh (lsan.supp included). Passes only if
#   - with no switch set, nothing is reported;
#   - a block leaked by computeSymbol on every call is reported, from the
#     main thread and from worker threads in the test runner's child
#     processes, naming the module function that allocated it;
#   - heap blocks of the weekly closes never freed are reported when a call
#     fails on a refused growth after obtaining them.
# The scratch folder is deleted afterwards; the real sources are never
# touched.
#
#   scripts/reliability/check-leak-detection.sh
set -uo pipefail
source "$(dirname "$0")/common.sh"

RUNTIME="$(asan_runtime)" || exit 1
HEADERS="$(cd "$ROOT" && node -p "require('node-api-headers').include_dir")" || exit 1
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/velmorant-leakcheck.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
LOGS="$OUT_DIR/leak-check"
rm -rf "$LOGS"
mkdir -p "$LOGS"

step "copy the sources and plant the leaks"
(cd "$ROOT" && tar --exclude=./build --exclude=./.git --exclude=./node_modules -cf - .) | (cd "$SCRATCH" && tar xf -)
ln -s "$ROOT/node_modules" "$SCRATCH/node_modules"

# Leak 1: after validation, computeSymbol allocates a block and drops it.
python3 - "$SCRATCH" <<'EOF'
import sys, pathlib
root = pathlib.Path(sys.argv[1])
entry = root / "addon" / "compute_symbol.cc"
text = entry.read_text()
anchor = "  const BarSeries bars{"
assert text.count(anchor) == 1, "compute_symbol.cc changed: update check-leak-detection.sh"
text = text.replace(anchor, (
    "  if (std::getenv(\"PLANTED_LEAK_IN_ENTRY\") != nullptr) {\n"
    "    void* volatile planted = std::malloc(4096);\n"
    "    static_cast<void>(planted);\n"
    "  }\n") + anchor, 1)
entry.write_text("#include <cstdlib>\n" + text)

# Leak 2: the close series forget to free their heap blocks.
series = root / "calendar" / "period_closes.cc"
text = series.read_text()
old = "  if (data_ != inline_) std::free(data_);"
assert text.count(old) == 1, "period_closes.cc changed: update check-leak-detection.sh"
text = text.replace(old, "  if (data_ != inline_ && std::getenv(\"PLANTED_LEAK_ON_GROWTH\") == nullptr) std::free(data_);", 1)
series.write_text(text)
EOF
[ $? -eq 0 ] || exit 1

step "build the planted module with the sanitizers"
start=$(now)
if ! (cmake -S "$SCRATCH" -B "$SCRATCH/build/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
        -DVELMORANT_SANITIZE=ON -DVELMORANT_FAULT_INJECTION=ON -DNODE_API_HEADERS_DIR="$HEADERS" \
        -DVELMORANT_OUTPUT_DIR="$SCRATCH/build/Asan" &&
      cmake --build "$SCRATCH/build/cmake" --target velmorant --parallel 2) > "$LOGS/build.log" 2>&1; then
  cat "$LOGS/build.log" >&2
  exit 1
fi
echo "built in $(elapsed "$start") s"

# Runs a command in the scratch copy under the sanitize.sh options; the
# sanitizer logs go to $LOGS/$1.
planted() {
  local name="$1"
  shift
  (
    cd "$SCRATCH"
    sanitizer_env "$LOGS/$name"
    export LD_PRELOAD="$RUNTIME" VELMORANT_BUILD=Asan
    "$@"
  ) > "$LOGS/$name.out" 2>&1
}

# The reports of one run. They are read into a variable before grep -q
# looks at them: grep -q ends a pipeline early, which pipefail counts as a
# failure.
reports() { cat "$LOGS/$1"/asan.* 2>/dev/null; }

status=0
verdict() {
  if [ "$2" = yes ]; then echo "  ok      $1"; else echo "  FAILED  $1"; status=1; fi
}

step "runs"
planted clean node examples/record.js
[ -z "$(reports clean)" ] && ok=yes || ok=no
verdict "no switch: no report" "$ok"

planted entry env PLANTED_LEAK_IN_ENTRY=1 node examples/record.js
text="$(reports entry)"
grep -q "LeakSanitizer: detected memory leaks" <<< "$text" && grep -q "computeSymbolEntry" <<< "$text" && ok=yes || ok=no
verdict "a block leaked by computeSymbol is reported, naming computeSymbolEntry" "$ok"

planted workers env PLANTED_LEAK_IN_ENTRY=1 node --test test/js/module/workers.test.js
text="$(reports workers)"
grep -q "computeSymbolEntry" <<< "$text" && ok=yes || ok=no
verdict "the same leak from worker threads in a test runner's child process" "$ok"

# The allocation limit of oom-partial-child.js: heap blocks are obtained,
# then a growth is refused and the call fails.
planted growth bash -c 'PLANTED_LEAK_ON_GROWTH=1 \
  ASAN_OPTIONS="$ASAN_OPTIONS:max_allocation_size_mb=1:allocator_may_return_null=1" \
  node test/js/support/oom-partial-child.js'
# Under the allocation limit the symbolizer cannot start (it inherits the
# limit), so the report may name the module file rather than the function.
text="$(reports growth)"
frames="$(grep -A2 "Direct leak" <<< "$text")"
grep -q "LeakSanitizer: detected memory leaks" <<< "$text" &&
  grep -qE "moveTo|CloseSeries|velmorant\.node" <<< "$frames" && ok=yes || ok=no
verdict "heap blocks kept after a refused growth are reported, from the module" "$ok"

echo
echo "leak detection check (logs in $LOGS): $([ $status -eq 0 ] && echo ok || echo FAILED)"
exit "$status"
