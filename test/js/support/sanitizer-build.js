'use strict';
// Runs scripts in child processes against the sanitizer build of the module
// (build/Asan: AddressSanitizer, UndefinedBehaviorSanitizer, allocation-
// failure injection), with the AddressSanitizer runtime preloaded into node.
// Tests that need it skip when that build or the runtime is missing; build
// it with "node scripts/build.js asan" (scripts/reliability/sanitize.sh does).

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { PACKAGE_ROOT } = require('./helpers');
const { posixOnly } = require('./platform');

const ASAN_MODULE = path.join(PACKAGE_ROOT, 'build', 'Asan', 'velmorant.node');

function findRuntime() {
  if (process.env.VELMORANT_ASAN_RUNTIME) return process.env.VELMORANT_ASAN_RUNTIME;
  const preloaded = (process.env.LD_PRELOAD || '').split(/[: ]/).find((p) => p.includes('libclang_rt.asan'));
  if (preloaded) return preloaded;
  const query = spawnSync('clang++', ['-print-file-name=libclang_rt.asan-x86_64.so'], { encoding: 'utf8' });
  const file = query.status === 0 ? query.stdout.trim() : '';
  return path.isAbsolute(file) && fs.existsSync(file) ? file : null;
}

const runtime = fs.existsSync(ASAN_MODULE) ? findRuntime() : null;

// false when the sanitizer build can run here, else why the tests skip.
const skipReason = posixOnly('the sanitizer build is a Linux module') || (!fs.existsSync(ASAN_MODULE)
  ? `the sanitizer build is missing (${ASAN_MODULE}); build it with "node scripts/build.js asan"`
  : runtime === null
    ? 'the clang AddressSanitizer runtime was not found'
    : false);

// Runs `script` with `args` under the sanitizer build. Leaks are checked when
// the child exits; any report makes the child fail. When this process itself
// runs under the sanitizers (scripts/reliability/sanitize.sh), the child keeps
// its options, log files included, and `asanOptions` are added to them.
function runSanitized(script, args, { env = {}, asanOptions = [] } = {}) {
  const inherited = process.env.ASAN_OPTIONS;
  const base = inherited ? [inherited] : ['detect_leaks=1', 'halt_on_error=1'];
  const childEnv = {
    ...process.env,
    VELMORANT_TEST_FAIL_PERIOD_ALLOC: undefined,
    LD_PRELOAD: runtime,
    VELMORANT_BUILD: 'Asan',
    ASAN_OPTIONS: [...base, ...asanOptions].join(':'),
    UBSAN_OPTIONS: process.env.UBSAN_OPTIONS || 'halt_on_error=1:print_stacktrace=1',
    ...env,
  };
  for (const [name, value] of Object.entries(childEnv)) if (value === undefined) delete childEnv[name];
  return spawnSync(process.execPath, [script, ...args], { env: childEnv, encoding: 'utf8', maxBuffer: 64 << 20 });
}

// Lines of a child's stderr that a sanitizer wrote, other than the warning
// it prints when it refuses an allocation on purpose.
function sanitizerLines(stderr) {
  return stderr.split('\n').filter((line) => /Sanitizer|runtime error/.test(line) &&
    !/WARNING: AddressSanitizer failed to allocate/.test(line));
}

module.exports = { ASAN_MODULE, skipReason, runSanitized, sanitizerLines };
