#!/usr/bin/env node
'use strict';
// Tests the scalar variant: the portable form of the two-lane steps with no
// CPU dispatch, which is what ARM64 and every other non-x86-64 build
// compiles. It is built here (node scripts/build.js scalar, into
// build/Scalar) so that its records are checked bit for bit on every run:
//   1. the GoogleTest suite against the scalar core (kernels, calendar, the
//      single pass against the kernel-by-kernel record);
//   2. the JavaScript tests of the modules (arguments, records, exports,
//      threads) and of the bar reader (its fast path byte by byte), against
//      the scalar modules:
//      the add-on and the fast row reader of build/Scalar
//      (VELMORANT_BUILD=Scalar).
//
//   node scripts/test-scalar.js [--no-build]

const { spawnSync } = require('child_process');
const path = require('path');

const root = path.resolve(__dirname, '..');

// The tests that call the modules (test/js/module/) and the bar reader's
// tests (test/js/reader/, its fast path included); the other folders test
// JavaScript code only.
const MODULE_TESTS = ['module', 'reader'].map((folder) => path.join('test', 'js', folder));

function run(cmd, args, env) {
  const result = spawnSync(cmd, args, { cwd: root, stdio: 'inherit', env: { ...process.env, ...env } });
  if (result.error) {
    console.error(`velmorant: could not run ${cmd}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status === null ? 1 : result.status);
}

if (!process.argv.includes('--no-build')) run(process.execPath, [path.join('scripts', 'build.js'), 'scalar']);
run('ctest', ['--test-dir', path.join('build', 'cmake-scalar'), '--output-on-failure']);
run(process.execPath, ['--test', ...MODULE_TESTS], { VELMORANT_BUILD: 'Scalar' });
