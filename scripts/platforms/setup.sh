#!/usr/bin/env bash
# Prepares this x86-64 Debian machine to build the win32-x64 and darwin
# modules and to run the Windows ones:
# - from Debian (apt-get, once): mingw-w64, wine64, lld (for ld64.lld) and
#   llvm (for llvm-objdump, which reads Mach-O files);
# - from the npm registry (npm pack, once per pinned version): the official
#   Windows node.exe of each version in scripts/platforms/toolchains.json and
#   the Zig toolchain that compiles for macOS;
# - a Wine prefix set to Windows 10.
# Everything fetched goes to the cache folder, $VELMORANT_CI_CACHE or
# ~/.cache/velmorant-ci, never into the repository; each step is skipped
# when its result is already there. Prints the cache folder's path last.
set -euo pipefail
cd "$(dirname "$0")/../.."

cache="${VELMORANT_CI_CACHE:-$HOME/.cache/velmorant-ci}"
mkdir -p "$cache"
config() { node -p "require('./scripts/platforms/toolchains.json').$1"; }

sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=("$(config aptPackages.mingw)")
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || missing+=("$(config aptPackages.wine)")
compgen -G '/usr/bin/ld64.lld*' >/dev/null || missing+=("$(config aptPackages.lld)")
compgen -G '/usr/bin/llvm-objdump*' >/dev/null || missing+=("$(config aptPackages.llvm)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "platforms: installing ${missing[*]}" >&2
  $sudo apt-get update -q -o DPkg::Lock::Timeout=600 >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# One npm package's contents unpacked into $cache/$2 (skipped when there).
unpack() {
  local package="$1" dest="$cache/$2" work
  [ -f "$dest/package.json" ] && return 0
  echo "platforms: fetching $package" >&2
  work=$(mktemp -d "$cache/fetch.XXXXXX")
  (cd "$work" && npm pack --silent "$package" >/dev/null)
  mkdir "$work/unpacked"
  tar xzf "$work"/*.tgz -C "$work/unpacked" --strip-components=1
  rm -rf "$dest"
  mv "$work/unpacked" "$dest"
  rm -rf "$work"
}

for version in $(config "windowsNode.versions.join(' ')"); do
  unpack "$(config windowsNode.package)@$version" "node-win-$version"
done
unpack "$(config zig.package)@$(config zig.version)" "zig-$(config zig.version)"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$cache/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.windows-10" ]; then
  echo "platforms: making the Wine prefix $WINEPREFIX" >&2
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wine" winecfg /v win10 >/dev/null 2>&1
  "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -w || true
  touch "$WINEPREFIX/.windows-10"
fi
echo "$cache"
