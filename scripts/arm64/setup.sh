#!/usr/bin/env bash
# Prepares this x86-64 Debian machine to build and test the linux-arm64
# module: the aarch64 cross compiler, user-mode emulation, and an arm64
# Node.js unpacked (not installed) into build/arm64-node, so that it never
# clashes with the machine's own Node.js. Run it as
#   qemu-aarch64 -L build/arm64-node build/arm64-node/usr/bin/node ...
# Each step is skipped when its result is already there.
set -euo pipefail
cd "$(dirname "$0")/../.."

root_dir="build/arm64-node"
apt_opts=(-y -q -o DPkg::Lock::Timeout=600)
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi

missing=()
command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || missing+=(qemu-user)
if [ ${#missing[@]} -gt 0 ]; then
  echo "arm64: installing ${missing[*]}"
  $sudo apt-get update -q -o DPkg::Lock::Timeout=600 >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install "${apt_opts[@]}" --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ -x "$root_dir/usr/bin/node" ]; then
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q -o DPkg::Lock::Timeout=600 >/dev/null
fi
if ! apt-cache show nodejs:arm64 >/dev/null 2>&1; then
  $sudo apt-get update -q -o DPkg::Lock::Timeout=600 >/dev/null
fi

# nodejs:arm64 and everything it needs at run time: its arm64 libraries and
# the architecture-independent JavaScript packages it loads.
# Tools pulled in by package scripts (dpkg, tar, install-info, openssl) are
# not needed to run node.
packages=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances --no-pre-depends nodejs:arm64 \
  | sed -n 's/^[[:space:]]*Depends: //p; /^[a-z0-9]/p' \
  | sed 's/^<\(.*\)>$/\1/' | sort -u \
  | grep -E '^(lib[^:]*|zlib1g|nodejs):arm64$|^node-[^:]*$' || true)

downloads="build/arm64-debs"
rm -rf "$downloads" "$root_dir.partial"
mkdir -p "$downloads" "$root_dir.partial"
echo "arm64: downloading $(echo "$packages" | wc -w) packages for the arm64 Node.js"
(cd "$downloads" && apt-get download -q $packages >/dev/null 2>&1 || apt-get download $packages)
for deb in "$downloads"/*.deb; do
  dpkg -x "$deb" "$root_dir.partial"
done
rm -rf "$root_dir" "$downloads"
mv "$root_dir.partial" "$root_dir"
echo "arm64: Node.js $(qemu-aarch64 -L "$root_dir" "$root_dir/usr/bin/node" --version) unpacked in $root_dir"
