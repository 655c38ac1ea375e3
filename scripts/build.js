#!/usr/bin/env node
'use strict';
// Configures and builds one variant of the native module with CMake.
//
//   node scripts/build.js [variant]
//
// Every variant writes the add-on, velmorant.node, and beside it the
// screener's fast row reader, velmorant_rows.node, to its own folder.
// Variants (each has its own CMake tree under build/cmake-<variant>):
//   release  the module users load: build/Release/velmorant.node
//   check    GoogleTest suite plus a module built with allocation-failure
//            injection: build/Check/velmorant.node
//   bench    Google Benchmark programs, optimised like release
//   asan     module and GoogleTest suite under AddressSanitizer and
//            UndefinedBehaviorSanitizer (clang): build/Asan/velmorant.node
//   fuzz     libFuzzer targets under the same sanitizers (clang), in
//            build/cmake-fuzz/test/fuzz; the module goes to build/Fuzz
//   scalar   the portable scalar steps and no CPU dispatch, as ARM64 and
//            other non-x86-64 builds compile them, with the GoogleTest
//            suite and allocation-failure injection: build/Scalar/velmorant.node
//   prebuild the module shipped prebuilt in the package for this machine's
//            platform (scripts/prebuild.js): portable flags whatever the
//            environment or cache says, runtimes linked in: build/Prebuild
//   arm64    the same for linux-arm64, cross-compiled with Debian's
//            g++-aarch64-linux-gnu (cmake/aarch64-linux-gnu.cmake): build/Arm64
//   win32    the same for win32-x64, cross-compiled with Debian's mingw-w64
//            (cmake/x86_64-w64-mingw32.cmake), everything but the system
//            DLLs linked in: build/Win32
//   darwin-x64, darwin-arm64
//            the same for macOS, cross-compiled with Zig's clang and linked
//            with Debian's ld64.lld (cmake/x86_64-macos.cmake,
//            cmake/aarch64-macos.cmake): build/DarwinX64, build/DarwinArm64
//   zig-linux
//            the darwin builds' Linux twin, the same compiler and flags for
//            this machine, which the tests can run: build/ZigLinux
//
// The Node-API headers come from the node-api-headers package, so the build
// needs nothing beyond what npm installed.

const { spawnSync } = require('child_process');
const path = require('path');
const os = require('os');

const root = path.resolve(__dirname, '..');

const variants = {
  release: { outputName: 'Release', options: [] },
  check: { outputName: 'Check', options: ['-DVELMORANT_TESTS=ON', '-DVELMORANT_FAULT_INJECTION=ON'] },
  bench: { outputName: 'Bench', options: ['-DVELMORANT_BENCH=ON'] },
  asan: {
    outputName: 'Asan',
    options: ['-DVELMORANT_TESTS=ON', '-DVELMORANT_FAULT_INJECTION=ON', '-DVELMORANT_SANITIZE=ON',
      '-DCMAKE_CXX_COMPILER=clang++'],
  },
  fuzz: { outputName: 'Fuzz', options: ['-DVELMORANT_FUZZ=ON', '-DCMAKE_CXX_COMPILER=clang++'] },
  scalar: {
    outputName: 'Scalar',
    options: ['-DVELMORANT_SCALAR=ON', '-DVELMORANT_TESTS=ON', '-DVELMORANT_FAULT_INJECTION=ON'],
  },
  prebuild: { outputName: 'Prebuild', options: shippedOptions() },
  arm64: {
    outputName: 'Arm64',
    options: [toolchain('aarch64-linux-gnu'), ...shippedOptions()],
  },
  win32: { outputName: 'Win32', options: [toolchain('x86_64-w64-mingw32'), ...shippedOptions()] },
  'darwin-x64': { outputName: 'DarwinX64', zig: macosTarget('x86_64'), options: [toolchain('x86_64-macos'), ...macosOptions()] },
  'darwin-arm64': {
    outputName: 'DarwinArm64', zig: macosTarget('aarch64'), options: [toolchain('aarch64-macos'), ...macosOptions()],
  },
  'zig-linux': { outputName: 'ZigLinux', zig: null, options: [toolchain('x86_64-linux-zig'), ...shippedOptions()] },
};

// Options of the Zig builds: the zig program, and for macOS the C++ runtime
// archives that the module links (scripts/platforms/zig.js).
function zigOptions(variant) {
  const zig = require('./platforms/zig');
  const program = zig.zigProgram();
  if (!program) {
    console.error('velmorant: zig was not found; set VELMORANT_ZIG or run scripts/platforms/setup.sh');
    process.exit(1);
  }
  Object.assign(process.env, zig.zigEnv());
  const options = [`-DVELMORANT_ZIG=${program}`];
  if (variant.zig) options.push(`-DVELMORANT_MACOS_RUNTIME=${zig.runtimeArchives(program, variant.zig).join(';')}`);
  return options;
}

// The oldest macOS the modules run on is written once, in
// scripts/platforms/toolchains.json; the CMake toolchain and the binary
// checks take it from there.
function macosMin() {
  return require('./platforms/toolchains.json').macosMin;
}

function macosTarget(arch) {
  return `${arch}-macos.${macosMin()}`;
}

function macosOptions() {
  return [`-DVELMORANT_MACOS_MIN=${macosMin()}`, ...shippedOptions()];
}

function toolchain(name) {
  return `-DCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', `${name}.cmake`)}`;
}

// Binaries that leave this machine: no tuning for its processor and no flags
// from the environment, and only the C library needed at load time.
function shippedOptions() {
  return ['-DVELMORANT_NATIVE_ARCH=OFF', '-DVELMORANT_STATIC_RUNTIME=ON', '-DCMAKE_CXX_FLAGS=',
    '-DCMAKE_MODULE_LINKER_FLAGS=', '-DCMAKE_SHARED_LINKER_FLAGS='];
}

function run(cmd, args) {
  const result = spawnSync(cmd, args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`velmorant: could not run ${cmd}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status === null ? 1 : result.status);
}

function headersDir() {
  try {
    return require('node-api-headers').include_dir;
  } catch (err) {
    console.error('velmorant: the node-api-headers package is missing; run "npm install" first');
    process.exit(1);
  }
}

const name = process.argv[2] || 'release';
const variant = variants[name];
if (!variant) {
  console.error(`velmorant: unknown build variant "${name}" (expected ${Object.keys(variants).join(', ')})`);
  process.exit(2);
}

const treeDir = path.join('build', `cmake-${name}`);
run('cmake', [
  '-S', '.', '-B', treeDir,
  '-DCMAKE_BUILD_TYPE=Release',
  `-DNODE_API_HEADERS_DIR=${headersDir()}`,
  `-DVELMORANT_OUTPUT_DIR=${path.join(root, 'build', variant.outputName)}`,
  ...variant.options,
  ...('zig' in variant ? zigOptions(variant) : []),
  ...process.argv.slice(3),
]);
run('cmake', ['--build', treeDir, '--parallel', String(Math.max(1, os.cpus().length))]);
