#!/usr/bin/env bash
# Cross-builds the win32-x64 modules with mingw-w64 and tests them under Wine
# with the official Windows node.exe of each pinned version:
#   scripts/platforms/windows.sh [VERSION...]
# (default: every version in scripts/platforms/toolchains.json). For each
# version: the JavaScript tests (the whole suite under the version that
# toolchains.json names wholeSuite, the tests that load the modules under
# the others) and an installed copy answering through prebuilds/win32-x64/
# (also in a renamed host), with no test skipped but through posixOnly
# (test/js/support/platform.js); the records of 3000 random series against
# the Linux build bit for bit (records.js); and "velmorant screen" of a
# sample folder giving the Linux build's report files byte for byte, but for
# the path separator (same-report.js). A Windows process under Wine cannot
# write to a Unix pipe (EBADF), so everything it prints goes to files under
# build/platforms/win32.
set -euo pipefail
cd "$(dirname "$0")/../.."

cache=$(scripts/platforms/setup.sh)
config() { node -p "require('./scripts/platforms/toolchains.json').$1"; }
versions=("$@")
if [ ${#versions[@]} -eq 0 ]; then
  read -r -a versions <<<"$(config "windowsNode.versions.join(' ')")"
fi
whole_suite=$(config windowsNode.wholeSuite)
out=build/platforms/win32
rm -rf "$out"
mkdir -p "$out"
now() { date +%s.%N; }
elapsed() { awk "BEGIN { printf \"%.0f\", $2 - $1 }"; }

# The tests that call the compiled modules (test/js/module/), and those of
# the other folders that call them directly. The screener runs them end to
# end under every version too (the screen reports below).
MODULE_TESTS=(test/js/module/*.test.js test/js/engine/series.test.js test/js/engine/engines-agree.test.js
  test/js/reader/csv-bytes.test.js test/js/package/fuzz-args.test.js)

start=$(now)
node scripts/build.js win32 >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
node scripts/build.js release >>"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
# Only system DLLs at load time (the napi_* functions come from the host
# through the delay-load table), and exactly the two Node-API entry points.
node scripts/platforms/check-binary.js win32-x64 build/Win32/velmorant.node build/Win32/velmorant_rows.node
echo "win32: cross-build and checks $(elapsed "$start" "$(now)") s"

# The Linux side of the comparisons: records and screen reports.
node scripts/platforms/records.js write "$out/records-linux.txt"
node bin/velmorant sample "$out/universe" --symbols 60 --years 4 --seed 24 >/dev/null
formats=(csv json html)
for format in "${formats[@]}"; do
  node bin/velmorant screen "$out/universe" --format "$format" -o "$out/screen-linux.$format" 2>/dev/null
done

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="$cache/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true' EXIT
for version in "${versions[@]}"; do
  node_exe="$cache/node-win-$version/bin/node.exe"
  log="$out/node-$version"
  mkdir -p "$log"
  started=$(now)
  tests=(scripts/platforms/windows-installed.test.js)
  if [ "$version" = "$whole_suite" ]; then tests+=(test/js/); what="whole suite"; else tests+=("${MODULE_TESTS[@]}"); what="module tests"; fi
  VELMORANT_BUILD=Win32 "$wine" "$node_exe" --test --test-concurrency=2 "${tests[@]}" >"$log/tests.txt" 2>&1 \
    || { cat "$log/tests.txt"; echo "win32: the tests failed under Node.js $version" >&2; exit 1; }
  # A skip on Windows says why through posixOnly; any other is a fault here.
  if grep -E '# SKIP' "$log/tests.txt" | grep -v '# SKIP not run on Windows: '; then
    echo "win32: tests skipped under Node.js $version other than through posixOnly (above)" >&2
    exit 1
  fi
  VELMORANT_BUILD=Win32 "$wine" "$node_exe" scripts/platforms/records.js write "$log/records.txt" >"$log/records.log" 2>&1 \
    || { cat "$log/records.log"; exit 1; }
  node scripts/platforms/records.js compare "$out/records-linux.txt" "$log/records.txt" >"$log/compare.txt"
  for format in "${formats[@]}"; do
    VELMORANT_BUILD=Win32 "$wine" "$node_exe" bin/velmorant screen "$out/universe" --format "$format" \
      -o "$log/screen.$format" >"$log/screen.log" 2>&1 || { cat "$log/screen.log"; exit 1; }
    node scripts/platforms/same-report.js "$out/screen-linux.$format" "$log/screen.$format" "$out/universe"
  done
  echo "win32: Node.js $version under Wine, $what: $(elapsed "$started" "$(now)") s:" \
    $(grep -E '^# (pass|fail|skipped) ' "$log/tests.txt" | sed 's/^# //') \
    "(every skip through posixOnly); $(sed -n 's/^records: \([0-9]* series bit-identical\).*/\1/p' "$log/compare.txt");" \
    "screen ${formats[*]} reports as on Linux"
done
echo "win32: total $(elapsed "$start" "$(now)") s"
