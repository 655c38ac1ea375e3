'use strict';
// The Zig toolchain that compiles the darwin modules and their Linux twin:
// where its zig program is, and the C++ runtime archives it links into a
// module for a target (built by zig itself, once, into its cache).

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const toolchains = require('./toolchains.json');

function cacheDir() {
  return process.env.VELMORANT_CI_CACHE || path.join(os.homedir(), '.cache', 'velmorant-ci');
}

// VELMORANT_ZIG, or the zig that scripts/platforms/setup.sh unpacked; null
// when neither is there.
function zigProgram() {
  const file = process.env.VELMORANT_ZIG || path.join(cacheDir(), `zig-${toolchains.zig.version}`, 'zig');
  return fs.existsSync(file) ? file : null;
}

// Zig keeps what it builds (the C++ runtime for each target) in the cache
// folder too, so that later runs reuse it.
function zigEnv() {
  return { ...process.env, ZIG_GLOBAL_CACHE_DIR: process.env.ZIG_GLOBAL_CACHE_DIR || path.join(cacheDir(), 'zig-cache') };
}

// The archives zig links into a C++ shared library for `target` (libc++,
// libc++abi, compiler-rt), read from its link line for an empty one.
function runtimeArchives(zig, target) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmorant-zig-'));
  try {
    const source = path.join(dir, 'empty.cc');
    fs.writeFileSync(source, 'int velmorantEmpty() { return 0; }\n');
    const r = spawnSync(zig, ['c++', '-target', target, '-fno-exceptions', '-shared', source, '-o', path.join(dir, 'empty'), '-v'],
      { encoding: 'utf8', env: zigEnv() });
    if (r.status !== 0) throw new Error(`zig could not link for ${target}: ${r.stderr}`);
    const line = r.stderr.split('\n').find((l) => / ld /.test(` ${l}`) && l.includes('libc++.a'));
    if (!line) throw new Error(`zig's link line for ${target} names no libc++.a:\n${r.stderr}`);
    return line.split(/\s+/).filter((word) => word.endsWith('.a'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { cacheDir, zigProgram, zigEnv, runtimeArchives };
