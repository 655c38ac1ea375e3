#!/usr/bin/env bash
# Cross-builds the linux-arm64 module and tests it under emulation with an
# arm64 Node.js (18, from Debian): the whole check for the second platform.
#   scripts/arm64/test.sh
# Needs apt-get the first time (scripts/arm64/setup.sh); later runs reuse
# build/arm64-node and the build/cmake-arm64 tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/arm64/setup.sh

start=$(date +%s.%N)
node scripts/build.js arm64 >build/arm64-build.log 2>&1 || { cat build/arm64-build.log; exit 1; }
built=$(date +%s.%N)
elapsed() { awk "BEGIN { printf \"%.1f\", $2 - $1 }"; }
echo "arm64: cross-build $(elapsed "$start" "$built") s"

# The add-on and the fast row reader: only the C library at load time, and
# no fused multiply-add anywhere: every multiply and add must round on its
# own, as on every other platform.
addon=build/Arm64/velmorant.node
rows=$(node -p "require('./lib/native-file').rowsFileBeside('$addon')")
for module in "$addon" "$rows"; do
  needed=$(readelf -d -W "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  if [ "$needed" != "libc.so.6 " ]; then
    echo "arm64: $module needs $needed; expected libc.so.6 only" >&2
    exit 1
  fi
  fused=$(aarch64-linux-gnu-objdump -d "$module" | grep -cE '\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s' || true)
  if [ "$fused" != 0 ]; then
    echo "arm64: $module holds $fused fused multiply-add instructions" >&2
    exit 1
  fi
  echo "arm64: $module $(stat -c %s "$module") bytes, needs $needed"
done

node_root=build/arm64-node
qemu-aarch64 -L "$node_root" "$node_root/usr/bin/node" scripts/arm64/run-tests.js >build/arm64-test.log 2>&1 \
  || { cat build/arm64-test.log; exit 1; }
tested=$(date +%s.%N)
echo "arm64: emulated tests $(elapsed "$built" "$tested") s:" \
  $(grep -E '^# (arm64 Node.js|pass|fail) ' build/arm64-test.log | sed 's/^# //')
