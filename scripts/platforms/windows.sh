#!/usr/bin/env bash
# Cross-builds the win32-x64 modules with mingw-w64 and tests them under Wine
# with the official Windows node.exe of each pinned version:
#   scripts/platforms/windows.sh [VERSION...]
# (default: every version in scripts/platforms/toolchains.json). For each
# version: the JavaScript tests that load the modules, an installed copy
# answering through prebuilds/win32-x64/ (also in a renamed host), the
# records of 3000 random series against the Linux build bit for bit, and
# "velmorant screen" of a sample folder giving the Linux build's report
# files byte for byte, but for the path separator (same-report.js). A Windows process under Wine cannot write to a Unix
# pipe (EBADF), so everything it prints goes to files under build/platforms.
set -euo pipefail
cd "$(dirname "$0")/../.."

cache=$(scripts/platforms/setup.sh)
versions=("$@")
if [ ${#versions[@]} -eq 0 ]; then
  read -r -a versions <<<"$(node -p "require('./scripts/platforms/toolchains.json').windowsNode.versions.join(' ')")"
fi
out=build/platforms/win32
rm -rf "$out"
mkdir -p "$out"
now() { date +%s.%N; }
elapsed() { awk "BEGIN { printf \"%.1f\", $2 - $1 }"; }

# The JavaScript test files that load the modules and need nothing that only
# Linux has here (the TypeScript compiler installed is a Linux program).
# The tests that call the compiled modules (test/js/module/), and those of
# the other folders that run them through the package.
TEST_FILES=(test/js/module/*.test.js test/js/engine/series.test.js test/js/engine/engines-agree.test.js
  test/js/reader/csv-bytes.test.js test/js/package/fuzz-args.test.js test/js/screen/screen.test.js)

start=$(now)
node scripts/build.js win32 >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
node scripts/build.js release >>"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
echo "win32: cross-build $(elapsed "$start" "$(now)") s"

# Only system DLLs at load time (the napi_* functions come from the host
# through the delay-load table), and exactly the two Node-API entry points.
addon=build/Win32/velmorant.node
rows=build/Win32/velmorant_rows.node
for module in "$addon" "$rows"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
  if [ "$dlls" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "win32: $module imports $dlls; expected KERNEL32.dll msvcrt.dll" >&2
    exit 1
  fi
  exports=$(x86_64-w64-mingw32-objdump -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
    | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  if [ "$exports" != "napi_register_module_v1 node_api_module_get_api_version_v1 " ]; then
    echo "win32: $module exports $exports" >&2
    exit 1
  fi
  echo "win32: $module $(stat -c %s "$module") bytes, imports $dlls(node.exe delay-loaded)"
done

# The Linux side of the comparisons: records and screen reports.
node scripts/platforms/records.js write "$out/records-linux.txt"
node bin/velmorant sample "$out/universe" --symbols 60 --years 4 --seed 24 >/dev/null
formats=(csv json html)
for format in "${formats[@]}"; do
  node bin/velmorant screen "$out/universe" --format "$format" -o "$out/screen-linux.$format" 2>/dev/null
done

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$cache/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
for version in "${versions[@]}"; do
  node_exe="$cache/node-win-$version/bin/node.exe"
  log="$out/node-$version"
  mkdir -p "$log"
  started=$(now)
  tests=(scripts/platforms/windows-installed.test.js)
  tests+=("${TEST_FILES[@]}")
  VELMORANT_BUILD=Win32 "$wine" "$node_exe" --test --test-concurrency=2 "${tests[@]}" >"$log/tests.txt" 2>&1 \
    || { cat "$log/tests.txt"; echo "win32: the tests failed under Node.js $version" >&2; exit 1; }
  VELMORANT_BUILD=Win32 "$wine" "$node_exe" scripts/platforms/records.js write "$log/records.txt" >"$log/records.log" 2>&1 \
    || { cat "$log/records.log"; exit 1; }
  node scripts/platforms/records.js compare "$out/records-linux.txt" "$log/records.txt" >"$log/compare.txt"
  for format in "${formats[@]}"; do
    VELMORANT_BUILD=Win32 "$wine" "$node_exe" bin/velmorant screen "$out/universe" --format "$format" \
      -o "$log/screen.$format" >"$log/screen.log" 2>&1 || { cat "$log/screen.log"; exit 1; }
    node scripts/platforms/same-report.js "$out/screen-linux.$format" "$log/screen.$format" "$out/universe"
  done
  echo "win32: Node.js $version under Wine $(elapsed "$started" "$(now)") s:" \
    $(grep -E '^# (pass|fail|skipped) ' "$log/tests.txt" | sed 's/^# //') \
    "; $(sed -n 's/^records: \([0-9]* series bit-identical\).*/\1/p' "$log/compare.txt");" \
    "screen ${formats[*]} reports as on Linux"
done
echo "win32: total $(elapsed "$start" "$(now)") s"
