#!/usr/bin/env node
'use strict';
// Builds the binaries shipped in the package, under prebuilds/ in the layout
// that node-gyp-build reads: prebuilds/<platform>-<arch>/velmorant.napi[.<libc>].node
// (one binary per platform serves every Node.js with Node-API 8), with the
// screener's fast row reader beside it as lib/native-file.js names it
// (velmorant_rows[.<libc>].node). Run by "npm pack" and "npm publish" (the
// prepack script), or as "npm run prebuild".
//
//   node scripts/prebuild.js [target...]
//       targets: host, linux-arm64, win32-x64, darwin-x64, darwin-arm64
//
// With no target: this machine's platform, plus, on linux-x64, every
// cross-built target whose compiler is installed (each skipped with a notice
// otherwise). Each binary is checked for what it needs at load time: on
// Linux nothing but the C library (the newest GLIBC symbol version they
// reference is printed), on Windows nothing but system DLLs and its host,
// on macOS nothing but libSystem and its host (scripts/platforms/binary-checks.js).

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { findProgram } = require('./find-program');
const { rowsFileBeside } = require('../lib/native-file');
const { checkWin32, checkDarwin } = require('./platforms/binary-checks');

const root = path.resolve(__dirname, '..');
const prebuildsDir = path.join(root, 'prebuilds');
const CROSS_COMPILER = 'aarch64-linux-gnu-g++';
// Shared libraries a shipped Linux binary may need: the C library itself.
const ALLOWED_NEEDED = /^(libc\.so\.6|libm\.so\.6|ld-linux[-.\w]*\.so\.\d+)$/;

function hostLibc() {
  if (process.platform !== 'linux') return null;
  return process.report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl';
}

// Each target: the build variant of scripts/build.js and its output folder,
// where its binaries are shipped, and the cross compiler it needs.
const TARGETS = {
  host: { variant: 'prebuild', folder: 'Prebuild', platform: process.platform, arch: process.arch, libc: hostLibc() },
  'linux-arm64': {
    variant: 'arm64', folder: 'Arm64', platform: 'linux', arch: 'arm64', libc: 'glibc', compiler: CROSS_COMPILER,
    setup: 'apt-get install g++-aarch64-linux-gnu, or scripts/arm64/setup.sh',
  },
  'win32-x64': {
    variant: 'win32', folder: 'Win32', platform: 'win32', arch: 'x64', libc: null, compiler: 'x86_64-w64-mingw32-g++-posix',
    setup: 'apt-get install mingw-w64, or scripts/platforms/setup.sh',
  },
  'darwin-x64': {
    variant: 'darwin-x64', folder: 'DarwinX64', platform: 'darwin', arch: 'x64', libc: null, zig: true,
    setup: 'scripts/platforms/setup.sh fetches Zig and installs lld',
  },
  'darwin-arm64': {
    variant: 'darwin-arm64', folder: 'DarwinArm64', platform: 'darwin', arch: 'arm64', libc: null, zig: true,
    setup: 'scripts/platforms/setup.sh fetches Zig and installs lld',
  },
};

// Why the compiler of a cross-built target is missing, or null.
function missingCompiler(target) {
  if (target.zig) {
    if (!require('./platforms/zig').zigProgram()) return 'zig is not there';
    return ['ld64.lld', 'ld64.lld-14', 'ld64.lld-15', 'ld64.lld-16'].some((name) => findProgram(name))
      ? null : 'ld64.lld is not installed';
  }
  return target.compiler && !findProgram(target.compiler) ? `${target.compiler} is not installed` : null;
}

// The targets built when none is named: the cross-built ones from linux-x64
// only, and only those whose compiler is installed (`skipped` says why not).
function defaultTargets() {
  const cross = process.platform === 'linux' && process.arch === 'x64'
    ? Object.keys(TARGETS).filter((name) => name !== 'host') : [];
  const skipped = cross.filter((name) => missingCompiler(TARGETS[name]) !== null);
  return { names: ['host', ...cross.filter((name) => !skipped.includes(name))], skipped };
}

// The prebuilds/ folder name of a target, e.g. "win32-x64".
function platformOf(name) {
  return `${TARGETS[name].platform}-${TARGETS[name].arch}`;
}

function output(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  if (r.error || r.status !== 0) {
    throw new Error(`${cmd} ${args.join(' ')} failed: ${r.error ? r.error.message : r.stderr.trim()}`);
  }
  return r.stdout;
}

// The shared libraries an ELF file needs and the newest GLIBC_x.y version it
// references; readelf reads every architecture's files.
function elfNeeds(file) {
  const needed = [...output('readelf', ['-d', '-W', file]).matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)]
    .map((m) => m[1]);
  const versions = [...new Set(output('readelf', ['-V', '-W', file]).match(/GLIBC_\d+(\.\d+)*/g) || [])]
    .map((v) => v.slice('GLIBC_'.length).split('.').map(Number))
    .sort((a, b) => a[0] - b[0] || (a[1] || 0) - (b[1] || 0) || (a[2] || 0) - (b[2] || 0));
  const newest = versions.length > 0 ? versions[versions.length - 1].join('.') : null;
  return { needed, glibc: newest };
}

// The add-on built for `target`.
function build(target) {
  const r = spawnSync(process.execPath, [path.join(root, 'scripts', 'build.js'), target.variant],
    { cwd: root, stdio: 'inherit' });
  if (r.status !== 0) throw new Error(`the ${target.variant} build failed`);
  return path.join(root, 'build', target.folder, 'velmorant.node');
}

// Where the add-on of `target` is shipped.
function destination(target) {
  const tags = ['velmorant', 'napi', ...(target.libc ? [target.libc] : [])].join('.');
  return path.join(prebuildsDir, `${target.platform}-${target.arch}`, `${tags}.node`);
}

function prebuild(name) {
  const target = TARGETS[name];
  const missing = missingCompiler(target);
  if (missing) {
    console.log(`velmorant: no ${name} binary: ${missing} (${target.setup})`);
    return;
  }
  const addon = build(target);
  const shipped = destination(target);
  // The add-on, then the fast row reader beside it.
  for (const [built, file] of [[addon, shipped], [rowsFileBeside(addon), rowsFileBeside(shipped)]]) {
    let note = '';
    if (target.platform === 'linux') {
      const { needed, glibc } = elfNeeds(built);
      const extra = needed.filter((lib) => !ALLOWED_NEEDED.test(lib));
      if (extra.length > 0) throw new Error(`${built} needs ${extra.join(', ')} besides the C library`);
      note = ` (needs ${needed.join(', ')}; newest symbol version GLIBC_${glibc})`;
    } else if (target.platform === 'win32') {
      note = ` (${checkWin32(built)})`;
    } else if (target.platform === 'darwin' && name !== 'host') {
      note = ` (${checkDarwin(built, target.arch)})`;
    }
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.copyFileSync(built, file);
    console.log(`velmorant: ${path.relative(root, file)} (${fs.statSync(file).size} bytes)${note}`);
  }
}

function main(requested) {
  for (const name of requested) {
    if (!TARGETS[name]) {
      console.error(`velmorant: unknown prebuild target "${name}" (expected ${Object.keys(TARGETS).join(', ')})`);
      return 2;
    }
  }
  const { names: defaults, skipped } = defaultTargets();
  const names = requested.length > 0 ? requested : [...defaults, ...skipped];
  // Whatever an earlier run left is removed, so that a package never carries
  // a binary built from older sources.
  fs.rmSync(prebuildsDir, { recursive: true, force: true });
  try {
    for (const name of names) prebuild(name);
  } catch (err) {
    console.error(`velmorant: prebuild: ${err.message}`);
    return 1;
  }
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { elfNeeds, ALLOWED_NEEDED, CROSS_COMPILER, defaultTargets, platformOf };
