#!/usr/bin/env bash
# The CI step for the platforms whose binaries are cross-built here (after
# scripts/arm64/test.sh in .ci/run):
#   scripts/platforms/ci.sh
# 1. setup.sh: Debian's mingw-w64, wine64, lld and llvm when missing; the
#    Windows node.exe of each pinned version and the Zig toolchain from the
#    npm registry, and the Wine prefix, into $VELMORANT_CI_CACHE (default
#    ~/.cache/velmorant-ci), each reused when there;
# 2. windows.sh: the win32-x64 build and its tests under Wine with each
#    pinned Windows Node.js, the bit-identity comparison and the screen
#    reports against Linux's;
# 3. the darwin-x64 and darwin-arm64 builds and their structure checks;
# 4. the Zig Linux twin (the darwin builds' compiler and flags for this
#    machine): the whole JavaScript suite against it, and its records of the
#    comparison's series bit for bit against the release build's;
# 5. npm pack: the tarball holds the add-on and the fast row reader for
#    linux-x64, linux-arm64, win32-x64, darwin-x64 and darwin-arm64.
# Prints the time each part took; logs go to build/platforms/.
set -euo pipefail
cd "$(dirname "$0")/../.."

now() { date +%s.%N; }
elapsed() { awk "BEGIN { printf \"%.0f\", $2 - $1 }"; }
out=build/platforms
mkdir -p "$out"
start=$(now)
times=()
part() { times+=("$1 $(elapsed "$2" "$(now)") s"); }

t=$(now)
scripts/platforms/setup.sh >/dev/null
part setup "$t"

t=$(now)
scripts/platforms/windows.sh
part "win32 build + Wine" "$t"

t=$(now)
for arch in x64 arm64; do
  node scripts/build.js "darwin-$arch" >"$out/darwin-$arch-build.log" 2>&1 || { cat "$out/darwin-$arch-build.log"; exit 1; }
done
node scripts/platforms/check-binary.js darwin-x64 build/DarwinX64/velmorant.node build/DarwinX64/velmorant_rows.node
node scripts/platforms/check-binary.js darwin-arm64 build/DarwinArm64/velmorant.node build/DarwinArm64/velmorant_rows.node
# The checks themselves catch a file of the wrong processor or system.
for wrong in "darwin-arm64 build/DarwinX64/velmorant.node" "darwin-x64 build/DarwinArm64/velmorant.node" \
  "darwin-x64 build/Release/velmorant.node" "win32-x64 build/Release/velmorant.node"; do
  if node scripts/platforms/check-binary.js $wrong >/dev/null 2>&1; then
    echo "platforms: check-binary.js passed $wrong" >&2
    exit 1
  fi
done
part "darwin builds + checks" "$t"

t=$(now)
node scripts/build.js zig-linux >"$out/zig-linux-build.log" 2>&1 || { cat "$out/zig-linux-build.log"; exit 1; }
part "Zig Linux twin build" "$t"
t=$(now)
VELMORANT_BUILD=ZigLinux node --test test/js/ >"$out/zig-linux-tests.txt" 2>&1 \
  || { cat "$out/zig-linux-tests.txt"; echo "zig-linux: the JavaScript suite failed" >&2; exit 1; }
VELMORANT_BUILD=ZigLinux node scripts/platforms/records.js write "$out/records-zig-linux.txt"
node scripts/platforms/records.js write "$out/records-release.txt"
node scripts/platforms/records.js compare "$out/records-release.txt" "$out/records-zig-linux.txt" >"$out/zig-linux-compare.txt"
echo "zig-linux: whole suite:" $(grep -E '^# (pass|fail|skipped) ' "$out/zig-linux-tests.txt" | sed 's/^# //') \
  "; $(sed -n 's/^records: \([0-9]* series bit-identical\).*/\1/p' "$out/zig-linux-compare.txt") with the release build"
part "Zig Linux twin suite + bit-identity" "$t"

t=$(now)
command -v aarch64-linux-gnu-g++ >/dev/null || scripts/arm64/setup.sh
rm -rf "$out/pack"
mkdir -p "$out/pack"
npm pack --pack-destination "$out/pack" >"$out/pack/pack.log" 2>&1 || { cat "$out/pack/pack.log"; exit 1; }
tar tzf "$out"/pack/*.tgz | sort >"$out/pack/files.txt"
for platform in linux-x64 linux-arm64 win32-x64 darwin-x64 darwin-arm64; do
  case "$platform" in linux-*) tag=.glibc ;; *) tag= ;; esac
  for file in "velmorant.napi$tag.node" "velmorant_rows$tag.node"; do
    grep -qx "package/prebuilds/$platform/$file" "$out/pack/files.txt" \
      || { cat "$out/pack/pack.log"; echo "pack: prebuilds/$platform/$file is not in the package" >&2; exit 1; }
  done
done
echo "pack: $(basename "$out"/pack/*.tgz) holds the add-on and the fast row reader for linux-x64, linux-arm64, win32-x64, darwin-x64 and darwin-arm64"
part "npm pack check" "$t"

echo "platforms: time per part:"
printf '  %s\n' "${times[@]}"
echo "platforms: total $(elapsed "$start" "$(now)") s"
